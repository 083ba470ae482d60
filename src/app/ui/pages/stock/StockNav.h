#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>

// What the stock and serial screens need beyond the shell's navigation and
// dialogs: a failure shown under a title, and whether a page is the one on top.
namespace stock_nav {

// The failure's text in a message under the title.
QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title);
// No page stands above this one on its stack and no dialog is open.
bool isCurrent(const QWidget *page);

}
