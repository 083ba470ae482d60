#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <exception>

// How the stock and serial screens move between pages, ask and tell: the
// page over the context (completed with the result it closes with), the
// dialogs awaited through open() and finished, failures under a title, and
// the way back to the login page.
namespace stock_nav {

// Shows the page over the context's window and completes when it closes;
// a page left by its back action gives a null result.
QCoro::Task<QVariant> push(QPointer<QWidget> context, QWidget *page);
// Closes the page with the result for whoever pushed it.
void pop(QWidget *page, const QVariant &result = {});
// No page was pushed over this one and no dialog is open.
bool isCurrent(const QWidget *page);

QCoro::Task<> message(QPointer<QWidget> context, QString title, QString text);
// True for yes; no, Escape and closing the dialog give false.
QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString text);
QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title);
// Ends the session and closes the pages, leaving the way to the login page.
void goLogin(QPointer<QWidget> context);

}
