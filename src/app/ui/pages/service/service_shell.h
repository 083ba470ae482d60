#pragma once

#include "ui/Picked.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

// What the service screens need of the shell and the sales screens beyond
// navigation and the standard dialogs: the presentation of a failure and the
// customer picker. Each is the shell's or the picker's own call once those
// stand; until then a small form of its own.
namespace service_shell {

// The user text of a failure.
QString errorText(std::exception_ptr error);
// A failure under the title, as the standard message.
QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title);
bool isSessionLost(std::exception_ptr error);

// A customer of the customers' scope of the entry accounts, named by number
// and name, chosen from a list; nothing when the list is left.
QCoro::Task<std::optional<Picked>> pickCustomer(QPointer<QWidget> context, QString title);

}
