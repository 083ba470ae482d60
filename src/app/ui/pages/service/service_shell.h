#pragma once

#include "ui/Attempt.h"
#include "ui/ErrorText.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

// What the service screens need beyond the shell: a work's failure shown once.
namespace service_shell {

// What the work answers, or nothing once its failure was shown under the
// title (nothing is shown when the context has gone meanwhile).
template <typename T>
QCoro::Task<std::optional<T>> orShown(QPointer<QWidget> context, QCoro::Task<std::optional<T>> work, QString title)
{
    const Attempted<std::optional<T>> done = co_await Attempt::of(std::move(work));
    if (done.failure && context)
        co_await error_text::showError(context, done.failure, title);
    const std::optional<T> answer = done.value;
    co_return answer;
}

}
