#pragma once

#include "net/NetLogEntry.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

// The in-memory log of exchanges with the server, and the report a user sends to support.
class NetLog {
public:
    static constexpr int capacity = 300;

    // Names the server in use on the report's "Base: " line; the start sequence replaces it.
    static inline std::function<QString()> base = [] { return QString(); };

    static void add(NetLogEntry entry);
    static QList<NetLogEntry> snapshot();
    static void clear();

    static QString summary(const QList<NetLogEntry> &entries);
    static QList<std::pair<QString, QList<NetLogEntry>>> byPath(const QList<NetLogEntry> &entries);
    static QString groupLine(const QString &path, const QList<NetLogEntry> &entries);
    static QString exportText();

    static QString stamp(const QDateTime &at);
    static QString hms(const QDateTime &at);
    static QString _two(qint64 n);
    static QString kb(qint64 bytes);

    static void resetForTest();

private:
    static QList<NetLogEntry> &_items();
    static QString _crashTail();
};
