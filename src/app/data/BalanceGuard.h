#pragma once

#include "data/BalanceToken.h"

// Holds the balance lock and gives it back when it goes out of scope, on
// every path out of the holder's code. Move-only.
class BalanceGuard {
public:
    explicit BalanceGuard(BalanceTokenPtr token) : token_(std::move(token)) {}
    ~BalanceGuard() { release(); }
    BalanceGuard(BalanceGuard &&other) noexcept : token_(std::move(other.token_)) {}
    BalanceGuard &operator=(BalanceGuard &&other) noexcept;
    BalanceGuard(const BalanceGuard &) = delete;
    BalanceGuard &operator=(const BalanceGuard &) = delete;

    const BalanceTokenPtr &token() const { return token_; }
    // Gives the lock back now; later calls do nothing.
    void release();

private:
    BalanceTokenPtr token_;
};
