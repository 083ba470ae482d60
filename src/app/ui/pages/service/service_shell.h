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

// What the work answers, or nothing once its failure was shown under the
// title (nothing is shown when the context has gone meanwhile).
template <typename T>
QCoro::Task<std::optional<T>> orShown(QPointer<QWidget> context, QCoro::Task<std::optional<T>> work, QString title)
{
    std::optional<T> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && context)
        co_await showError(context, failure, title);
    co_return answer;
}

// A customer of the customers' scope of the entry accounts, named by number
// and name, chosen from a list; nothing when the list is left.
QCoro::Task<std::optional<Picked>> pickCustomer(QPointer<QWidget> context, QString title);

}
