/*
 * Keeps the stack of attached targets and feeds accepted codes to them one by one. deliver queues
 * a code with the target on top at that moment and starts _drain unless it is already running.
 * _drain waits while a modal dialog is open, then passes each entry to _handOver, which completes
 * the mark that the caller of deliver awaits. All of this shares one static State.
 */
#include "scan/ScanTargets.h"

#include "core/Crash.h"
#include "scan/ScanTarget.h"
#include "sync/Completion.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

const QString scanLabel = QStringLiteral("scan");
constexpr qint64 repeatWindowMs = 500;

QCoro::Task<bool> refused() { co_return false; }

// Completes its mark once the widget is hidden or gone, from the event loop,
// never in the middle of the widget's own closing.
class HideWatch : public QObject {
public:
    // The widget is the parent, so destroying it without a Hide event also destroys the watch and
    // completes the mark.
    HideWatch(QWidget *widget, std::shared_ptr<Completion> mark) : QObject(widget), mark_(std::move(mark))
    {
        widget->installEventFilter(this);
    }
    ~HideWatch() override { finishSoon(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Completion happens only in the destructor, so hiding and destruction take the same path.
        if (event->type() == QEvent::Hide)
            deleteLater();
        return false;
    }

private:
    void finishSoon()
    {
        // The lambda holds its own reference, which keeps the mark alive after this watch is gone.
        QTimer::singleShot(0, mark_.get(), [mark = mark_] { mark->complete(true); });
    }

    std::shared_ptr<Completion> mark_;
};

QCoro::Task<> closed(QWidget *modal)
{
    auto mark = std::make_shared<Completion>();
    new HideWatch(modal, mark);
    co_await Completion::wait(mark);
}

// Marks the loop as ended however it leaves, so the next code starts a new one.
struct DrainingMark {
    bool &draining;
    explicit DrainingMark(bool &flag) : draining(flag) { draining = true; }
    ~DrainingMark() { draining = false; }
};

}

ScanTargets::State &ScanTargets::state()
{
    static State s;
    return s;
}

qint64 ScanTargets::_now() { return state().clock.elapsedMs(); }

void ScanTargets::attach(ScanTarget *target)
{
    auto &stack = state().stack;
    // Removing first keeps a target in the stack once, so a single detach is enough.
    stack.removeAll(target);
    stack.append(target);
}

void ScanTargets::detach(ScanTarget *target) { state().stack.removeAll(target); }

ScanTarget *ScanTargets::current()
{
    const auto &stack = state().stack;
    return stack.isEmpty() ? nullptr : stack.last();
}

bool ScanTargets::hasTarget() { return !state().stack.isEmpty(); }

QCoro::Task<bool> ScanTargets::deliver(QString code)
{
    ScanTarget *target = current();
    code = code.trimmed();
    if (!target || code.isEmpty())
        return refused();
    State &s = state();
    const qint64 now = _now();
    // The time is measured from the last accepted read: with one at 0 ms, the same code is refused
    // at 300 ms and accepted at 600 ms. A different code in between also lifts the refusal.
    if (s.lastCode == code && now - s.lastAt < repeatWindowMs)
        return refused();
    s.lastCode = code;
    s.lastAt = now;
    auto done = std::make_shared<Completion>();
    // The entry goes in before the loop starts, because _drain ends as soon as it finds the queue
    // empty.
    s.waiting.append({target, code, done, StackTrace::capture()});
    if (!s.draining)
        Crash::run(_drain(), scanLabel);
    return Completion::wait(done);
}

QCoro::Task<> ScanTargets::_drain()
{
    State &s = state();
    const DrainingMark mark(s.draining);
    while (!s.waiting.isEmpty()) {
        // The page under a dialog would drop the code: it stays queued until
        // every dialog has closed (a page closed meanwhile leaves the queue).
        while (QWidget *modal = QApplication::activeModalWidget())
            co_await closed(modal);
        // The queue may have been emptied during the wait for a dialog, and takeFirst needs an
        // entry.
        if (s.waiting.isEmpty())
            break;
        Waiting next = s.waiting.takeFirst();
        co_await _handOver(std::move(next));
    }
}

QCoro::Task<> ScanTargets::_handOver(Waiting next)
{
    std::exception_ptr failure;
    // The entry has already left the queue, so forget can no longer null this pointer; it has to
    // be used before anything suspends.
    if (next.target) {
        QCoro::Task<> handling = next.target->onHardwareScan(next.code);
        try {
            co_await std::move(handling);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A failure is logged with the stack captured in deliver, and the mark is still completed so
    // that the caller does not wait forever.
    if (failure)
        Crash::log(failure, scanLabel, next.deliveredFrom.text());
    next.done->complete(true);
}

void ScanTargets::forget(ScanTarget *target)
{
    State &s = state();
    s.stack.removeAll(target);
    // Entries of a destroyed target stay queued with a null pointer, so their callers still get an
    // answer when their turn comes.
    for (Waiting &w : s.waiting) {
        if (w.target == target)
            w.target = nullptr;
    }
}

void ScanTargets::resetForTest()
{
    State &s = state();
    // Callers still waiting are answered before the list that holds their marks is replaced.
    for (const Waiting &w : std::as_const(s.waiting))
        w.done->complete(false);
    s = State();
}
