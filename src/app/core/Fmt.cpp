/*
 * Formats amounts and dates for display and reads date texts back. Amounts take their digits from
 * FixedText, then get thousands commas or lose trailing zeros, and neither form shows a minus on a
 * zero. Dates are read by a lenient pattern first, with Qt's ISO reader as the fallback.
 */
#include "core/Fmt.h"

#include "core/FixedText.h"

#include <QRegularExpression>

namespace {

QString groupThousands(const QString &whole)
{
    QString out;
    out.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: "1234567" gets one
        // before the 2 and the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += ',';
        out += whole[i];
    }
    return out;
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString hoursMinutes(const QDateTime &at) { return two(at.time().hour()) + ":" + two(at.time().minute()); }

}

QString Fmt::n(double x, int decimals)
{
    const QString digits = FixedText::magnitude(x == 0 ? 0.0 : x, decimals);
    const qsizetype point = digits.indexOf('.');
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString rest = point < 0 ? QString() : digits.mid(point);
    const QString body = groupThousands(whole) + rest;
    // The sign is judged on the rounded digits, so -0.001 at two decimals shows "0.00".
    const bool negative = x < 0 && FixedText::hasNonZeroDigit(digits);
    return negative ? "-" + body : body;
}

QString Fmt::upTo(double x, int decimals)
{
    QString text = FixedText::signedText(x, decimals);
    // Without a point the zeros belong to the whole number, and trimming would turn "100" into
    // "1".
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    // -0.001 at two decimals is "-0.00", trimmed to "-0" by now.
    return text == "-0" ? QStringLiteral("0") : text;
}

std::optional<QDateTime> Fmt::parse(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?)"));
    const QString trimmed = text.trimmed();
    // Slashes count as dashes. The pattern is not anchored at its end, so text after the matched
    // part is ignored.
    const auto m = form.match(QString(trimmed).replace('/', '-'));
    if (m.hasMatch()) {
        auto part = [&](int i) { return m.captured(i).isEmpty() ? 0 : m.captured(i).toInt(); };
        // Out-of-range parts carry into the next unit, as a calendar constructor does.
        QDate date(part(1), 1, 1);
        // Starting from 1 January, month 13 of 2024 gives January 2025, and 2024-02-30 gives 1
        // March.
        date = date.addMonths(part(2) - 1).addDays(part(3) - 1);
        const QDateTime start(date, QTime(0, 0));
        return start.addSecs(qint64(part(4)) * 3600 + qint64(part(5)) * 60 + part(6));
    }
    QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!iso.isValid())
        iso = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!iso.isValid())
        return std::nullopt;
    return iso.toLocalTime();
}

QString Fmt::day(const QDateTime &at)
{
    return QString::number(at.date().year()) + "-" + two(at.date().month()) + "-" + two(at.date().day());
}

QString Fmt::dayTime(const QDateTime &at) { return day(at) + " " + hoursMinutes(at); }

QString Fmt::slashDayTime(const QDateTime &at)
{
    return QString::number(at.date().year()) + "/" + two(at.date().month()) + "/" + two(at.date().day())
        + "  " + hoursMinutes(at);
}
