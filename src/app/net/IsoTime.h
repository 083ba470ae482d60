#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO 8601 dates and date-times as the server and the device write them:
// a date alone, or with a time after "T" or a blank, with optional fraction
// and zone. None for anything else.
class IsoTime {
public:
    static std::optional<QDateTime> parse(const QString &text);
};
