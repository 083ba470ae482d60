#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include "ui/Picked.h"
#include <exception>
#include <functional>
#include <optional>

// How the service screens open and close pages, ask the standard questions
// and show failures: each call is the one the application's page stack and
// dialogs answer once they stand, and a small stand-in until then.
namespace service_shell {

// Shows the page above the context and completes with the value it closes
// with, or nothing when it is left by its back action or goes away.
QCoro::Task<QVariant> push(QPointer<QWidget> context, QWidget *page);
// Closes a pushed page with a value for whoever pushed it.
void pop(QWidget *page, const QVariant &result = {});

QCoro::Task<> showMessage(QPointer<QWidget> context, QString title, QString body);
// True only for yes.
QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString body);

// The user text of a failure.
QString errorText(std::exception_ptr error);
// A failure under the title, as the standard message.
QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title);
// The session is cleared and every pushed page closes.
void goLogin(QWidget *context);
bool isSessionLost(std::exception_ptr error);

// A customer from the account picker of the sales screens (entry accounts
// of the customers' scope, named by number and name), or nothing when it is left.
QCoro::Task<std::optional<Picked>> pickCustomer(QPointer<QWidget> context, QString title);
using CustomerPicker = std::function<QCoro::Task<std::optional<Picked>>(QPointer<QWidget> context, QString title)>;
void pickCustomersForTest(CustomerPicker picker);

// Answers the messages and questions instead of dialogs: true for yes.
using Answer = std::function<bool(const QString &title, const QString &body, bool question)>;
void answerForTest(Answer answer);
void resetForTest();

}
