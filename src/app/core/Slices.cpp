#include "core/Slices.h"

#include <QTimer>

#include <coroutine>
#include <deque>

namespace {

// The works waiting for their next slice, resumed one a turn by a zero timer: a timer
// started while timers are being run waits for the next pass of the event loop.
class SliceTurns {
public:
    static SliceTurns &instance()
    {
        static SliceTurns turns;
        return turns;
    }

    void wait(std::coroutine_handle<> work)
    {
        waiting_.push_back(work);
        if (!timer_.isActive())
            timer_.start();
    }

private:
    SliceTurns()
    {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { resumeNext(); });
    }

    void resumeNext()
    {
        if (waiting_.empty())
            return;
        const std::coroutine_handle<> next = waiting_.front();
        waiting_.pop_front();
        if (!waiting_.empty())
            timer_.start();
        next.resume();
    }

    std::deque<std::coroutine_handle<>> waiting_;
    QTimer timer_;
};

struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> work) const { SliceTurns::instance().wait(work); }
    void await_resume() const noexcept {}
};

}

// A slice starts at the first check after the turn, not when the last one was spent: the
// wait for the turn is not work.
bool Slices::spent()
{
    if (turnTaken_) {
        since_.restart();
        turnTaken_ = false;
    }
    if (since_.elapsed() < budget_)
        return false;
    turnTaken_ = true;
    return true;
}

QCoro::Task<> Slices::yield() { co_await NextTurn{}; }
