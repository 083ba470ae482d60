#pragma once

#include <QString>

// A session scope and the number of operations it has waiting.
struct ScopeCount {
    QString scope;
    qint64 cnt = 0;
};
