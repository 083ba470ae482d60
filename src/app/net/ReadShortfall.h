#pragma once

#include <QtGlobal>
#include <exception>

// Counts the reads that answered short of the server's whole answer after a fault: nothing
// after a swallowed fault, the cache instead of the server, or the first pages of a list.
// A cache refresh compares the count around each of its reads, so a step counts as done only
// when the server answered it whole; a read of a screen failing meanwhile fails that step too,
// which only leaves the refresh to be completed by the next one.
class ReadShortfall {
public:
    static void note() { ++count_; }
    static quint64 count() { return count_; }
    // A definite answer of the server, a status from 400 to 499 (a module the company lacks):
    // waiting would not change it, so it completes a read with nothing to keep.
    static bool isDefinite(std::exception_ptr error);
    // Notes the error unless it is a definite answer.
    static void noteUnlessDefinite(std::exception_ptr error);

private:
    static inline quint64 count_ = 0;
};
