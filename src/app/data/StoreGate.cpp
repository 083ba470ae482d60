/*
 * Wakes waiting calls whenever an opening or a hold ends.
 */
#include "data/StoreGate.h"

#include "core/NextSignal.h"

QCoro::Task<> StoreGate::pass()
{
    // Checked again after each wake, since changed is also emitted while other holds remain.
    while (closed())
        co_await NextSignal(this, &StoreGate::changed);
}

void StoreGate::beginOpening() { opening_ = true; }

void StoreGate::endOpening()
{
    opening_ = false;
    emit changed();
}

void StoreGate::hold() { ++holds_; }

void StoreGate::release()
{
    if (holds_ > 0)
        --holds_;
    emit changed();
}

void StoreGate::reset()
{
    opening_ = false;
    holds_ = 0;
    emit changed();
}
