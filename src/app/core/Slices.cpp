#include "core/Slices.h"

#include <QCoro/QCoroTimer>
#include <chrono>

bool Slices::spent()
{
    if (since_.elapsed() < budget_)
        return false;
    since_.restart();
    return true;
}

QCoro::Task<> Slices::yield() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }
