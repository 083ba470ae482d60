#pragma once

#include "net/NetLogEntry.h"

#include <QList>
#include <QString>

// One row of the net log page's list: a block of one request path, the
// heading of the latest requests, or one request.
struct NetLogRow {
    enum class Kind { Path, Heading, Entry };

    Kind kind = Kind::Entry;
    QString text;
    // A request that got no reply, drawn in the error colour.
    bool fail = false;
};

// The net log page without its widgets: what it shows of a snapshot of the log.
struct NetLogState {
    static constexpr int shownEntries = 60;

    // The page's copy of the report is on the clipboard.
    bool copied = false;

    // The path blocks (slowest paths first), then, when there are any
    // entries, the heading and the newest entries, newest first.
    static QList<NetLogRow> rows(const QList<NetLogEntry> &entries);
    // The two lines of a path: the path, then its counts and averages.
    static QString pathBlock(const QString &path, const QList<NetLogEntry> &entries);
    static QString entryLine(const NetLogEntry &entry);
};
