#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>

// How the home and dashboard pages word and show a failure: one sentence for
// the error, scrubbed of addresses, in a message over the context. Every
// failure these pages show passes through here.
namespace home_errors {

QString text(std::exception_ptr error);
QCoro::Task<> show(QPointer<QWidget> context, QString title, std::exception_ptr error);

}
