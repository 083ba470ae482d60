#pragma once

#include "ui/ErrorText.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

// What the service screens need beyond the shell: whether a failure is the
// lost session, and a work's failure shown once.
namespace service_shell {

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
        co_await error_text::showError(context, failure, title);
    co_return answer;
}

}
