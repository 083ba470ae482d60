/*
 * Brings a date text into the form Qt's ISO reader takes, then tries a date-only read when that
 * fails.
 */
#include "net/IsoTime.h"

#include <QRegularExpression>

std::optional<QDateTime> IsoTime::parse(const QString &text)
{
    // Qt reads at most milliseconds; .NET writes up to seven fraction digits.
    static const QRegularExpression longFraction(QStringLiteral(R"((\.\d{3})\d+)"));
    QString normal = text;
    // Extra digits are cut, not rounded: "10:20:30.1239999Z" becomes "10:20:30.123Z".
    normal.replace(longFraction, QStringLiteral("\\1"));
    if (normal.size() > 10 && normal[10] == u' ')
        normal[10] = u'T';
    QDateTime parsed = QDateTime::fromString(normal, Qt::ISODateWithMs);
    if (!parsed.isValid() && normal.size() == 10) {
        const QDate date = QDate::fromString(normal, Qt::ISODate);
        // The first valid local moment of the day, which need not be 00:00 where clocks change at
        // midnight.
        if (date.isValid())
            parsed = date.startOfDay();
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}
