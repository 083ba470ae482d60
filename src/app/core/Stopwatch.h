#pragma once

#include "core/Clock.h"

#include <optional>

// Milliseconds on the clock's monotonic reading since the stopwatch was first read.
class Stopwatch {
public:
    qint64 elapsedMs()
    {
        if (!start_)
            start_ = Clock::monotonicMs();
        return Clock::monotonicMs() - *start_;
    }

private:
    std::optional<qint64> start_;
};
