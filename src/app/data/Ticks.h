#pragma once

#include <QDateTime>

// Stored times: .NET ticks (100 ns since 1 January of the year 1) of the local
// wall-clock time, its calendar fields read as if they were universal time.
// Only milliseconds survive the way back, as QDateTime holds no finer unit.
class Ticks {
public:
    static constexpr qint64 unixEpoch = 621355968000000000LL;

    static qint64 fromLocal(const QDateTime &local);
    static QDateTime toLocal(qint64 ticks);
    // 1 January of the year 1 at local midnight, the "never" of stored times.
    static QDateTime zero();
};
