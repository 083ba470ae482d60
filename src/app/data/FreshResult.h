#pragma once

#include <QtGlobal>

// What a fresh start carried over: -1 for a table that could not be read at
// all; lossy when some rows of a table could be read and others could not.
struct FreshResult {
    qint64 ops = 0;
    qint64 counts = 0;
    bool lossy = false;
};
