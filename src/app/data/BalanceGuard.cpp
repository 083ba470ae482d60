/*
 * Hands a held token back to Data once, emptying the guard's own pointer before the call.
 */
#include "data/BalanceGuard.h"

#include "data/Data.h"

BalanceGuard &BalanceGuard::operator=(BalanceGuard &&other) noexcept
{
    if (this != &other) {
        release();
        token_ = std::move(other.token_);
    }
    return *this;
}

void BalanceGuard::release()
{
    if (!token_)
        return;
    Data::balanceRelease(std::exchange(token_, nullptr));
}
