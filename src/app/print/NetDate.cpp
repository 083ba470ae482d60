/*
 * Writes and reads dates by .NET conventions with fixed English names, independent of the system
 * locale. netFormatDate() expands an empty or one-letter format to a full pattern, copies the date
 * into _Fields and walks the pattern run by run. netParseDate() matches the trimmed text against a
 * few anchored patterns and passes the captured numbers to the function for that form. A text that
 * matches but holds impossible values gives nullopt, as does one that matches nothing.
 */
#include "core/Clock.h"
#include "print/NetFormat.h"

#include <QRegularExpression>
#include <algorithm>

namespace net_format {

namespace {

const char *const _months[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Starts with Monday because QDate::dayOfWeek() counts Monday as 1 and Sunday as 7.
const char *const _days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Separators in quotes are copied as they stand by _writePattern(), and so is the quoted 'T',
// which would otherwise be read as text outside a field.
QString _standardPattern(QChar letter, const QString &format)
{
    switch (letter.unicode()) {
    case 'd': return QStringLiteral("MM/dd/yyyy");
    case 'D': return QStringLiteral("dddd, dd MMMM yyyy");
    case 'f': return QStringLiteral("dddd, dd MMMM yyyy HH:mm");
    case 'F': return QStringLiteral("dddd, dd MMMM yyyy HH:mm:ss");
    case 'g': return QStringLiteral("MM/dd/yyyy HH:mm");
    case 'G': return QStringLiteral("MM/dd/yyyy HH:mm:ss");
    case 'm':
    case 'M': return QStringLiteral("MMMM dd");
    case 's': return QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss");
    case 't': return QStringLiteral("HH:mm");
    case 'T': return QStringLiteral("HH:mm:ss");
    case 'u': return QStringLiteral("yyyy'-'MM'-'dd HH':'mm':'ss'Z'");
    case 'y':
    case 'Y': return QStringLiteral("yyyy MMMM");
    case 'o':
    case 'O': return QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff");
    case 'r':
    case 'R': return QStringLiteral("ddd, dd MMM yyyy HH':'mm':'ss 'GMT'");
    // A lone letter is looked up here even if it is also a field letter, so "H" throws. Written as
    // "%H" it reaches _writePattern() as a field.
    default: throw NetFormatException(format);
    }
}

// Pads with zeros but does not shorten: 12 at width 1 stays 12.
QString _padded(long long value, qsizetype width) { return QString::number(value).rightJustified(width, '0'); }

QString _name(const char *const *names, int count, int index, qsizetype run)
{
    // The index counts from 1. One outside the list, such as the 0 that Qt gives for an invalid
    // date, prints nothing.
    if (index < 1 || index > count)
        return {};
    const char *name = names[index - 1];
    return run == 3 ? QString::fromLatin1(name, 3) : QString::fromLatin1(name);
}

struct _Fields {
    int year, month, day, weekday, hour, minute, second;
    // The fraction of the second as seven digits, leading zeros included, so that taking the
    // leftmost digits gives tenths, hundredths and so on.
    QString fraction7;
};

QString _field(QChar letter, qsizetype run, const _Fields &f)
{
    const qsizetype two = std::min<qsizetype>(run, 2);
    switch (letter.unicode()) {
    case 'y':
        // One or two letters print the year within its century: 2005 gives 5 for "y" and 05 for
        // "yy".
        if (run <= 2)
            return _padded(f.year % 100, run);
        return _padded(f.year, run);
    case 'M':
        return run <= 2 ? _padded(f.month, run) : _name(_months, 12, f.month, run);
    case 'd':
        return run <= 2 ? _padded(f.day, run) : _name(_days, 7, f.weekday, run);
    case 'H': return _padded(f.hour, two);
    // Hours 0 and 12 both print as 12, and 15 prints as 3.
    case 'h': return _padded(f.hour % 12 == 0 ? 12 : f.hour % 12, two);
    case 'm': return _padded(f.minute, two);
    case 's': return _padded(f.second, two);
    case 'f': return f.fraction7.left(std::min<qsizetype>(run, 7));
    case 'F': {
        QString digits = f.fraction7.left(std::min<qsizetype>(run, 7));
        // Trailing zeros go, which can leave nothing: "0451200" becomes "04512", and "0000000"
        // becomes empty.
        while (digits.endsWith('0'))
            digits.chop(1);
        return digits;
    }
    case 't': {
        const QString mark = f.hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM");
        return run == 1 ? mark.left(1) : mark;
    }
    default: return {};
    }
}

bool _isFieldLetter(QChar c) { return QStringLiteral("yMdHhmsfFtzK").contains(c); }

QString _writePattern(const QString &pattern, const _Fields &fields)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (_isFieldLetter(c)) {
            // A run of one letter forms a single field, and its length selects the form. Moving i
            // to the last letter of the run lets the loop step on to what follows.
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern[i + run] == c)
                ++run;
            out += _field(c, run, fields);
            i += run - 1;
        } else if (c == '"' || c == '\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            // Without a closing quote the rest of the pattern is copied as text.
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == '\\') {
            if (i + 1 < pattern.size())
                out += pattern[++i];
        } else if (c != '%') {
            out += c;
        }
    }
    return out;
}

// The calendar carries overflow into the next unit, as .NET's date arithmetic does.
std::optional<QDate> _built(int year, int month, int day, int hour, int minute, int second, QTime *time)
{
    // Starting from 1 January and adding months and days lets an overlong day run into the next
    // month: 30 February 2023 comes out as 2 March. Year 0 is not valid in QDate and stops here.
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return std::nullopt;
    // Whole days in the time move the date on, and the remainder becomes the time of day.
    const long long secs = (long long)hour * 3600 + minute * 60 + second;
    const QDate date = first.addMonths(month - 1).addDays(day - 1 + secs / 86400);
    *time = QTime(0, 0).addSecs(int(secs % 86400));
    return date;
}

// A wall-clock time inside a daylight-saving gap does not exist locally; it
// reads as the time one hour later rather than as an invalid value.
QDateTime _wallClock(const QDate &date, const QTime &time)
{
    const QDateTime at(date, time);
    return at.isValid() ? at : QDateTime(date, time.addSecs(3600));
}

std::optional<QDateTime> _local(int year, int month, int day, int hour, int minute, int second)
{
    QTime time;
    const auto date = _built(year, month, day, hour, minute, second, &time);
    // Compares the result with what was asked for, which rejects 30 February, and an hour of 24 as
    // well, since it moves the date. Overflow within the day is accepted: 10:75 reads as 11:15.
    if (!date || date->month() != month || date->day() != day)
        return std::nullopt;
    return _wallClock(*date, time);
}

// A group that took no part in the match is captured as empty text and reads as 0, so a date
// without a time means midnight.
int _num(const QRegularExpressionMatch &m, int group) { return m.captured(group).toInt(); }

std::optional<QDateTime> _formA(const QRegularExpressionMatch &m)
{
    const int month = _num(m, 2);
    const int day = _num(m, 3);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return _local(_num(m, 1), month, day, _num(m, 4), _num(m, 5), _num(m, 6));
}

std::optional<QDateTime> _formB(const QRegularExpressionMatch &m)
{
    const int month = _num(m, 1);
    int hour = _num(m, 4);
    const QString mark = m.captured(7);
    if (!mark.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // Taking the hour modulo 12 first makes 12 AM hour 0 and 12 PM hour 12.
        hour = hour % 12 + (mark.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0 ? 12 : 0);
    }
    // The day is not checked here because _local() refuses one that does not exist in the month, 0
    // included.
    if (month < 1 || month > 12 || hour >= 24)
        return std::nullopt;
    return _local(_num(m, 3), month, _num(m, 2), hour, _num(m, 5), _num(m, 6));
}

std::optional<QDateTime> _formC(const QRegularExpressionMatch &m)
{
    const int month = _num(m, 1);
    const int day = _num(m, 2);
    if (month < 1 || month > 12 || day < 1)
        return std::nullopt;
    // The year comes from Clock, so 2/29 is accepted in a leap year and refused otherwise.
    return _local(Clock::now().date().year(), month, day, 0, 0, 0);
}

std::optional<QDateTime> _monthStart(int year, int month)
{
    // QDate has no year 0, so "0000.05" is refused before a date is built.
    if (year < 1 || month < 1 || month > 12)
        return std::nullopt;
    return _wallClock(QDate(year, month, 1), QTime(0, 0));
}

std::optional<QDateTime> _formE(const QRegularExpressionMatch &m)
{
    const int hour = _num(m, 1);
    const int minute = _num(m, 2);
    const int second = _num(m, 3);
    // These numbers go straight into QTime with no carrying over, so minutes and seconds need the
    // range check that the dated forms do without.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return _wallClock(Clock::now().date(), QTime(hour, minute, second));
}

const QRegularExpression _formAPattern(QStringLiteral(
    "^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:[T ]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.([0-9]+))?)?)?$"));
const QRegularExpression _formBPattern(QStringLiteral(
    "^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})(?: ([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?(?: ?([AaPp])[Mm])?)?$"));
const QRegularExpression _formCPattern(QStringLiteral("^([0-9]{1,2})[./]([0-9]{1,2})$"));
// The side with four digits is the year. Together with the separators and anchors this means a
// text fits at most one of the patterns, so the order of the tests does not affect the result.
const QRegularExpression _yearMonthPattern(QStringLiteral("^([0-9]{4})[./]([0-9]{1,2})$"));
const QRegularExpression _monthYearPattern(QStringLiteral("^([0-9]{1,2})[./]([0-9]{4})$"));
const QRegularExpression _formEPattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));

}

QString netFormatDate(const QDateTime &at, const QString &format, int microsecond)
{
    // An empty format means 'G'. Two characters starting with '%' mean a single custom field, and
    // anything longer is used as a pattern directly.
    QString pattern;
    if (format.isEmpty())
        pattern = _standardPattern('G', format);
    else if (format.size() == 1)
        pattern = _standardPattern(format[0], format);
    else if (format.size() == 2 && format[0] == '%')
        pattern = format.mid(1);
    else
        pattern = format;
    const QDate date = at.date();
    const QTime time = at.time();
    // QTime stops at milliseconds, so microsecond supplies the next three digits: 45 ms and 120 µs
    // give "0451200". The clamp keeps it from spilling into the milliseconds.
    const _Fields fields{date.year(),   date.month(),    date.day(),      date.dayOfWeek(),
                         time.hour(),   time.minute(),   time.second(),
                         _padded((long long)time.msec() * 10000 + std::clamp(microsecond, 0, 999) * 10, 7)};
    return _writePattern(pattern, fields);
}

std::optional<QDateTime> netParseDate(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (auto m = _formAPattern.match(text); m.hasMatch())
        return _formA(m);
    if (auto m = _formBPattern.match(text); m.hasMatch())
        return _formB(m);
    if (auto m = _formCPattern.match(text); m.hasMatch())
        return _formC(m);
    if (auto m = _yearMonthPattern.match(text); m.hasMatch())
        return _monthStart(_num(m, 1), _num(m, 2));
    if (auto m = _monthYearPattern.match(text); m.hasMatch())
        return _monthStart(_num(m, 2), _num(m, 1));
    if (auto m = _formEPattern.match(text); m.hasMatch())
        return _formE(m);
    return std::nullopt;
}

}
