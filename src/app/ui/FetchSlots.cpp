/*
 * Counts the running requests and parks the rest on completions.
 */
#include "ui/FetchSlots.h"

#include "sync/Completion.h"

QCoro::Task<> FetchSlots::enter()
{
    if (running_ < count_) {
        ++running_;
        co_return;
    }
    auto turn = std::make_shared<Completion>();
    waiting_.append(turn);
    co_await Completion::wait(turn);
}

void FetchSlots::leave()
{
    if (!waiting_.isEmpty()) {
        // running_ stays as it is: the slot passes on still counted, so no newcomer can take it
        // first.
        waiting_.takeFirst()->complete(true);
        return;
    }
    running_ = std::max(0, running_ - 1);
}

void FetchSlots::reset()
{
    running_ = 0;
    waiting_.clear();
}
