#include "ui/Attempt.h"

#include "core/L.h"
#include "core/RaisedAs.h"
#include "net/SessionLost.h"
#include "ui/ErrorText.h"
#include "ui/grid_ui.h"

void Attempt::keep(std::exception_ptr raised)
{
    failure = raised;
    lost = raisedAs<SessionLost>(raised);
}

void Attempt::raiseLost() const
{
    if (lost)
        std::rethrow_exception(failure);
}

QCoro::Task<Attempt> Attempt::of(QCoro::Task<> work)
{
    Attempt outcome;
    try {
        co_await std::move(work);
    } catch (...) {
        outcome.keep(std::current_exception());
    }
    const Attempt kept = outcome;
    co_return kept;
}

QCoro::Task<Attempt> Attempt::on(QPointer<QWidget> page, QCoro::Task<> work, Steps steps)
{
    const Attempt ended = co_await of(std::move(work));
    const Attempt taken = co_await take(page, ended, std::move(steps));
    co_return taken;
}

QCoro::Task<bool> Attempt::quietly(QCoro::Task<> work)
{
    const Attempt done = co_await of(std::move(work));
    done.raiseLost();
    co_return !done.failure;
}

QCoro::Task<Attempt> Attempt::take(QPointer<QWidget> page, Attempt ended, Steps steps)
{
    Attempt done = ended;
    if (steps.raisesFailure && done.failure && !done.lost)
        std::rethrow_exception(done.failure);
    const bool closed = !page || (steps.current && !steps.current());
    if (closed && !steps.evenWhenClosed) {
        if (done.lost && steps.signOutWhenClosed && !page)
            grid_ui::goLogin(nullptr);
        const Attempt gone = done;
        co_return gone;
    }
    if (steps.settle)
        steps.settle(done);
    if (done.lost) {
        grid_ui::goLogin(page);
        const Attempt left = done;
        co_return left;
    }
    done.shown = true;
    if (steps.redraw)
        steps.redraw(done);
    if (steps.showsFailure)
        co_await tell(page, done, steps.title);
    const Attempt taken = done;
    co_return taken;
}

QCoro::Task<> Attempt::tell(QPointer<QWidget> page, Attempt ended, QString title)
{
    if (!ended.failure || ended.lost)
        co_return;
    const QString shownTitle = title.isEmpty() ? L::t(QStringLiteral("error")) : title;
    co_await error_text::showError(page, ended.failure, shownTitle);
}
