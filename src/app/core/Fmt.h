#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The application's own display forms of amounts and dates, and the date
// texts found in server data.
class Fmt {
public:
    static QString n(double x, int decimals = 2);
    static QString upTo(double x, int decimals = 2);
    static std::optional<QDateTime> parse(const QString &text);
    static QString day(const QDateTime &at);
    static QString dayTime(const QDateTime &at);
    static QString slashDayTime(const QDateTime &at);
};
