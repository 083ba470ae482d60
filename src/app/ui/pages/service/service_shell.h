#pragma once

#include "data/Picked.h"
#include "ui/ErrorText.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

// What the service screens need beyond the shell: whether a failure is the
// lost session, a work's failure shown once, and the customer picker (the
// sales screens' own picker once that stands).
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

// A customer of the customers' scope of the entry accounts, named by number
// and name, chosen from a list; nothing when the list is left.
QCoro::Task<std::optional<Picked>> pickCustomer(QPointer<QWidget> context, QString title);

}
