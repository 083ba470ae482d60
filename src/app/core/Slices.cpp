#include "core/Slices.h"

#include "core/LoopPasses.h"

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

// The time the works' slices took in this pass of the event loop: a work whose wait ended
// outside the turns (an answer come, a write done) starts on a pass another's slice may have
// spent already, and the two back to back held the window for two budgets.
struct PassSpent {
    quint64 pass = 0;
    qint64 ns = 0;
};

PassSpent &passSpent()
{
    static PassSpent spent;
    return spent;
}

}

// A work's time counts from the first check after its turn, not from when it last yielded:
// the wait for the turn is not work.
bool Slices::spent()
{
    const qint64 worked = turnTaken_ ? 0 : since_.nsecsElapsed();
    since_.restart();
    turnTaken_ = false;
    PassSpent &pass = passSpent();
    if (const quint64 now = LoopPasses::count(); pass.pass != now) {
        pass.pass = now;
        pass.ns = 0;
    }
    pass.ns += worked;
    if (pass.ns < budget_ * 1000000)
        return false;
    turnTaken_ = true;
    return true;
}

QCoro::Task<> Slices::yield() { co_await NextTurn{}; }
