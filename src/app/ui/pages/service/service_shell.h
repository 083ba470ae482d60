#pragma once

#include "ui/Attempt.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

// What the service screens need beyond the shell: a work's failure shown once.
namespace service_shell {

// What the work answers, or nothing once its failure was shown under the title (nothing
// is shown when the context has gone meanwhile; a lost session goes to the login page).
template <typename T>
QCoro::Task<std::optional<T>> orShown(QPointer<QWidget> context, QCoro::Task<std::optional<T>> work, QString title)
{
    const Attempt::Steps steps{.title = title};
    const Attempted<std::optional<T>> done = co_await Attempt::on(context, std::move(work), steps);
    const std::optional<T> answer = done.value;
    co_return answer;
}

}
