#pragma once

#include <QCoro/QCoroTask>
#include <exception>

// What the stock and serial screens need beyond the shell's navigation and
// dialogs: a failure told apart by kind, and a work's failure kept for after
// the wait.
namespace stock_nav {

enum class Failure { Lost, Missing, OldServer, OnlineOnly, Other };

Failure kindOf(std::exception_ptr failure);

template <typename T>
struct Outcome {
    T value{};
    std::exception_ptr failure;
};

// Waits for the work and keeps its failure, so that the screen acts on it
// only once it knows it is still shown.
template <typename T>
QCoro::Task<Outcome<T>> caught(QCoro::Task<T> work)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(work);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    const Outcome<T> kept = outcome;
    co_return kept;
}

// A work that gives nothing: its failure, if any.
struct Fault {
    std::exception_ptr failure;
};

QCoro::Task<Fault> caught(QCoro::Task<> work);


}
