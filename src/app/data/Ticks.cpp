/*
 * Converts by relabelling calendar fields between local time and UTC, so no zone offset enters the
 * ticks.
 */
#include "data/Ticks.h"

#include <QTimeZone>

qint64 Ticks::fromLocal(const QDateTime &local)
{
    const QDateTime fields = local.toLocalTime();
    const QDateTime asUtc(fields.date(), fields.time(), Qt::UTC);
    return asUtc.toMSecsSinceEpoch() * 10000 + unixEpoch;
}

QDateTime Ticks::toLocal(qint64 ticks)
{
    const qint64 micros = (ticks - unixEpoch) / 10;
    // Rounds down before 1970 too: -1 microsecond gives -1 millisecond, where plain division gives
    // 0.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
    return QDateTime(asUtc.date(), asUtc.time(), Qt::LocalTime);
}

QDateTime Ticks::zero() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::LocalTime); }
