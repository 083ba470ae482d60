/*
 * Writes doubles as .NET-style texts, reads such texts back and rounds amounts. netFormatDouble
 * settles non-finite values and an empty format first, then sends one-letter formats to
 * _standardNum and the rest to customNum. Standard formatting works on the magnitude as a NetDec,
 * so it rounds decimal digits, and the sign is put back at the end from the original value.
 * netRoundEven and netRound work on the binary double instead, so they can differ from a printed
 * figure. netParseDouble takes off the sign marks itself and leaves the digits to _numberBody.
 */
#include "core/Rounding.h"
#include "print/NetDec.h"
#include "print/NetFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace net_format {

namespace {

// Beyond 10^308 the scale is infinite anyway; the cap only bounds the loop.
double _scale(int digits)
{
    double scale = 1.0;
    // Zero or negative digits skip the loop and leave a scale of 1.
    for (int i = 0; i < std::min(digits, 400); ++i)
        scale *= 10.0;
    return scale;
}

QString latinText(const std::string &s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

QString _signed(bool negative, const NetDec &rounded, const QString &text)
{
    // The sign is dropped when the rounded digits are zero: -0.001 under F2 gives 0.00, not -0.00.
    // The test must therefore look at the rounded number, not the input.
    return negative && !rounded.isZero() ? "-" + text : text;
}

QString _grouped(const NetDec &rounded, int decimals)
{
    const auto [whole, fraction] = rounded.parts(decimals);
    QString text = latinText(whole.empty() ? "0" : groupText(whole));
    if (decimals > 0)
        text += "." + latinText(fraction);
    return text;
}

QString _roundTrip(double x)
{
    const QString t = netNum(x);
    const QByteArray latin = t.toLatin1();
    double back = 0;
    const auto read = std::from_chars(latin.constData(), latin.constData() + latin.size(), back);
    // Fifteen digits are enough for 0.1, so that text is returned. 0.1 + 0.2 prints as 0.3, which
    // reads back as another double, so it needs the longer form below.
    if (read.ec == std::errc() && back == x)
        return t;
    // Seventeen significant digits are enough to tell any two doubles apart.
    const QString text = latinText(generalText(NetDec::of(x).significant(17, true), 15, 'E'));
    return x < 0 ? "-" + text : text;
}

QString _standardNum(const QString &format, QChar letter, std::optional<int> precision, double x)
{
    const bool neg = x < 0;
    const NetDec d = NetDec::dec15(x);
    switch (letter.unicode()) {
    case 'N':
    case 'n': {
        const int p = precision.value_or(2);
        const NetDec r = d.fixed(p);
        return _signed(neg, r, _grouped(r, p));
    }
    case 'F':
    case 'f': {
        const int p = precision.value_or(2);
        const NetDec r = d.fixed(p);
        const auto [whole, fraction] = r.parts(p);
        QString text = latinText(whole.empty() ? "0" : whole);
        if (p > 0)
            text += "." + latinText(fraction);
        return _signed(neg, r, text);
    }
    case 'P':
    case 'p': {
        const int p = precision.value_or(2);
        // The shift multiplies by 100 on the decimal digits and must come before the rounding:
        // 0.12345 becomes 12.345 and then 12.35 under P2.
        const NetDec r = d.shift(2).fixed(p);
        return _signed(neg, r, _grouped(r, p) + " %");
    }
    case 'C':
    case 'c': {
        const int p = precision.value_or(2);
        const NetDec r = d.fixed(p);
        const QString text = QStringLiteral("¤") + _grouped(r, p);
        // Parentheses stand in for the minus, and an amount that rounds to zero gets none.
        return neg && !r.isZero() ? "(" + text + ")" : text;
    }
    case 'E':
    case 'e': {
        const int p = precision.value_or(6);
        // One digit stands before the point, so p decimals need p + 1 significant digits: E2 keeps
        // three, and 1234.5 gives 1.23E+003.
        const NetDec r = d.significant(p + 1, false);
        return _signed(neg, r, latinText(sciText(r, char(letter.unicode()), 3, p)));
    }
    case 'R':
    case 'r':
        return _roundTrip(x);
    case 'G':
    case 'g': {
        const int p = precision.value_or(0);
        if (p == 0)
            return netNum(x);
        // d holds at most 15 digits, so a higher precision has to go back to the exact expansion
        // of the double.
        const NetDec r = p <= 15 ? d.significant(p, false) : NetDec::of(x).significant(p, true);
        return _signed(neg, r, latinText(generalText(r, p, letter == 'G' ? 'E' : 'e')));
    }
    default:
        throw NetFormatException(format);
    }
}

bool _isAsciiLetter(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool _isAsciiDigit(QChar c) { return c >= '0' && c <= '9'; }

bool _isStandard(const QString &format)
{
    // Accepts one ASCII letter and up to two digits, such as N or F2. N100 is too long and goes to
    // the custom formats, while D2 passes here and ends in the exception of _standardNum.
    if (format.isEmpty() || format.size() > 3 || !_isAsciiLetter(format[0]))
        return false;
    return std::all_of(format.begin() + 1, format.end(), _isAsciiDigit);
}

bool _isNumSpace(QChar c) { return c == ' ' || (c.unicode() >= 9 && c.unicode() <= 13); }

QString _numTrim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && _isNumSpace(text[begin]))
        ++begin;
    while (end > begin && _isNumSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Digits with commas, then "." and digits, then an exponent; commas dropped.
std::optional<std::string> _numberBody(const QString &text)
{
    std::string body;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool mantissaDigit = false;
    if (i < n && _isAsciiDigit(text[i])) {
        // Commas are skipped wherever they stand after the first whole digit, so 1,234 and 12,34
        // both read as 1234. One before the first digit or after the point makes the text invalid.
        while (i < n && (_isAsciiDigit(text[i]) || text[i] == ',')) {
            if (text[i] != ',')
                body += char(text[i].unicode());
            ++i;
        }
        mantissaDigit = true;
    }
    if (i < n && text[i] == '.') {
        body += '.';
        ++i;
        while (i < n && _isAsciiDigit(text[i])) {
            body += char(text[i].unicode());
            mantissaDigit = true;
            ++i;
        }
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        body += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            body += char(text[i++].unicode());
        const qsizetype expStart = i;
        while (i < n && _isAsciiDigit(text[i]))
            body += char(text[i++].unicode());
        if (i == expStart)
            return std::nullopt;
    }
    // Leftover characters, or a mantissa without digits such as a lone point, reject the text;
    // "5." and ".5" pass.
    if (i != n || !mantissaDigit)
        return std::nullopt;
    return body;
}

// from_chars reports underflow and overflow alike; an underflow reads as zero.
bool _underflows(const std::string &body)
{
    const auto ePos = body.find('e');
    const std::string mantissa = body.substr(0, ePos);
    const auto first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return true;
    auto dot = mantissa.find('.');
    if (dot == std::string::npos)
        dot = mantissa.size();
    // The power of ten of the first nonzero digit: 2 for 123, where first is 0 and dot is 3, and
    // -3 for 0.001, where first is 4 and dot is 1.
    long long magnitude = first < dot ? (long long)(dot - first) - 1 : -(long long)(first - dot);
    if (ePos != std::string::npos) {
        const char *p = body.c_str() + ePos + 1;
        const bool negExp = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        // The cap keeps a very long exponent from overflowing the counter.
        long long exp = 0;
        for (; *p; ++p)
            exp = std::min(exp * 10 + (*p - '0'), 1000000000LL);
        magnitude += negExp ? -exp : exp;
    }
    return magnitude < 0;
}

}

double netRoundAway(double value, int digits) { return rounding::awayFromZero(value, digits); }

double netRoundEven(double value)
{
    // floor goes down for negatives too, so d is never negative. A tie picks the even neighbour:
    // 2.5 gives 2, 3.5 gives 4, and -2.5 has f = -3 and gives -2. fmod yields -1 for a negative
    // odd f, hence the test against 0 and not against 1.
    const double f = std::floor(value);
    const double d = value - f;
    if (d != 0.5)
        return d >= 0.5 ? f + 1 : f;
    return std::fmod(f, 2.0) != 0 ? f + 1 : f;
}

double netRound(double value, int digits)
{
    const double scale = _scale(digits);
    return netRoundEven(value * scale) / scale;
}

double netRoundAsShown(double value, int digits)
{
    if (!std::isfinite(value))
        return value;
    const int decimals = std::max(digits, 0);
    const NetDec rounded = NetDec::dec15(value).fixed(decimals);
    // A negative value that rounds to nothing returns plain 0, not -0.
    if (rounded.isZero())
        return 0.0;
    const auto [whole, fraction] = rounded.parts(decimals);
    const std::string text = (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
    // Reading the rounded digits back gives the double nearest to the printed decimal, without the
    // error that scaling up and down could add.
    double magnitude = 0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    return value < 0 ? -magnitude : magnitude;
}

QString netNum(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Also catches -0.0, which compares equal to 0 and so prints without a sign.
    if (value == 0)
        return QStringLiteral("0");
    const NetDec d = NetDec::dec15(value);
    return _signed(value < 0, d, latinText(generalText(d, 15, 'E')));
}

QString netFormatDouble(const QString &format, double value)
{
    // Checked before the format is looked at, so a non-finite value does not raise the format
    // exception.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (format.isEmpty())
        return netNum(value);
    if (_isStandard(format)) {
        std::optional<int> precision;
        if (format.size() > 1)
            precision = format.mid(1).toInt();
        return _standardNum(format, format[0], precision, value);
    }
    return customNum(format, value);
}

std::optional<double> netParseDouble(const QString &input)
{
    QString text = _numTrim(input);
    if (text.isEmpty())
        return std::nullopt;
    if (text == QLatin1String("NaN"))
        return std::nan("");
    if (text == QLatin1String("Infinity"))
        return HUGE_VAL;
    if (text == QLatin1String("-Infinity"))
        return -HUGE_VAL;
    bool negative = false;
    // Parentheses mean negative, so (12) reads as -12. They come off first because the currency
    // sign may stand inside them.
    if (text.startsWith('(') && text.endsWith(')') && text.size() >= 2) {
        negative = true;
        text = _numTrim(text.mid(1, text.size() - 2));
    }
    text = _numTrim(text.remove(QStringLiteral("¤")));
    if (text.endsWith('-')) {
        negative = !negative;
        text.chop(1);
    } else if (text.endsWith('+')) {
        text.chop(1);
    }
    // Space may stand between a mark and the digits, as in "12 -", so each removal is followed by
    // a trim.
    text = _numTrim(text);
    if (text.startsWith('-')) {
        negative = !negative;
        text.remove(0, 1);
    } else if (text.startsWith('+')) {
        text.remove(0, 1);
    }
    text = _numTrim(text);
    const auto body = _numberBody(text);
    if (!body)
        return std::nullopt;
    double value = 0;
    const auto read = std::from_chars(body->data(), body->data() + body->size(), value);
    // 1e-400 is out of range but tiny and becomes 0 here, while 1e400 falls through to the next
    // branch and returns nothing.
    if (read.ec == std::errc::result_out_of_range && _underflows(*body))
        value = 0;
    else if (read.ec != std::errc() || read.ptr != body->data() + body->size() || std::isinf(value))
        return std::nullopt;
    return negative ? -value : value;
}

}
