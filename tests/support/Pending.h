#pragma once

#include "support/RunTask.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace test_support {

// A task started now and left running while the test acts (clicks a dialog,
// closes a page); the test then waits with a bound for its outcome.
template <typename T>
class Pending {
public:
    explicit Pending(QCoro::Task<T> task) : state_(std::make_shared<State>()) { drive(std::move(task), state_); }

    bool done() const { return state_->done; }
    // Spins the event loop until the task has ended; false when the bound passed first.
    bool wait(std::chrono::milliseconds bound = std::chrono::seconds(10)) const
    {
        return waitUntil([this] { return state_->done; }, bound);
    }
    // What it ended with; rethrows what it raised.
    T value() const
    {
        if (state_->error)
            std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>)
            return *state_->value;
    }

private:
    struct State {
        std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value;
        std::exception_ptr error;
        bool done = false;
    };

    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    }

    std::shared_ptr<State> state_;
};

}
