#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// The next emission of a signal, awaited: `co_await NextSignal(sender, &Sender::signal)`.
// The emission reaches the wait through the event loop, so the wait goes on outside the
// emitter, which what follows may end. The connection's context is an object of the
// wait's own and goes with it: an emission still queued when the wait is over (a second
// one, or one behind the bound) is dropped instead of reaching a wait that has ended.
template<typename Sender, typename Signal>
class NextSignal {
public:
    NextSignal(Sender *sender, Signal signal, std::optional<std::chrono::milliseconds> bound = std::nullopt)
        : sender_(sender), signal_(signal), bound_(bound)
    {
    }
    // Moved only before the wait begins, as the compiler does to hold it in the coroutine.
    NextSignal(NextSignal &&) noexcept = default;
    NextSignal(const NextSignal &) = delete;
    NextSignal &operator=(const NextSignal &) = delete;

    // A sender already gone has nothing left to emit.
    bool await_ready() const noexcept { return sender_.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        waiting_ = waiting;
        context_ = std::make_unique<QObject>();
        QObject::connect(
            sender_.data(), signal_, context_.get(), [this](auto &&...) { end(true); }, Qt::QueuedConnection);
        if (!bound_)
            return;
        auto *timer = new QTimer(context_.get());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, context_.get(), [this] { end(false); });
        timer->start(*bound_);
    }

    // True when the signal came, false when the bound came first or the sender was gone.
    bool await_resume() const noexcept { return signalled_; }

private:
    // The wait, and its context with it, may be gone once the coroutine goes on.
    void end(bool signalled)
    {
        const std::coroutine_handle<> waiting = std::exchange(waiting_, {});
        if (!waiting)
            return;
        signalled_ = signalled;
        waiting.resume();
    }

    QPointer<Sender> sender_;
    Signal signal_;
    std::optional<std::chrono::milliseconds> bound_;
    std::unique_ptr<QObject> context_;
    std::coroutine_handle<> waiting_;
    bool signalled_ = false;
};
