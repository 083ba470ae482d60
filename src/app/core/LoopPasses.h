#pragma once

#include <QtGlobal>

// The passes of the calling thread's event loop, counted as the loop wakes: a budget spent in
// one pass is given again by the next.
class LoopPasses {
public:
    static quint64 count();
};
