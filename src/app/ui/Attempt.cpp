#include "ui/Attempt.h"

#include "net/SessionLost.h"

QCoro::Task<Attempt> Attempt::of(QCoro::Task<> work)
{
    Attempt outcome;
    try {
        co_await std::move(work);
    } catch (const SessionLost &) {
        outcome.lost = true;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}
