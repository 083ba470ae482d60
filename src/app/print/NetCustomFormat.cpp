/*
 * Formats a double by a .NET custom number pattern such as "#,##0.00;(0)". customNum() splits the
 * pattern into sections and picks one by the sign and by whether the value is zero, before or
 * after rounding. A _Section reads its text into tokens and counts when constructed; round() then
 * scales and rounds the value, and write() deals the digits out to the placeholders. A nonzero
 * value must go through round() first, because write() cuts surplus decimals off without rounding.
 */
#include "print/NetDec.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace net_format {

namespace {

enum class _Kind { Zero, Hash, Point, Comma, Lit };

struct _Tok {
    _Kind kind;
    QString text;
};

bool _isPh(const _Tok &t) { return t.kind == _Kind::Zero || t.kind == _Kind::Hash; }

QString _text(const std::string &s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// Splits at semicolons that are neither quoted nor escaped. Quotes and backslashes stay in the
// text because _tokens() has to read them again. An empty format still gives one empty section, so
// the first section exists for customNum().
QStringList _sections(const QString &format)
{
    QStringList sections;
    QString current;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == '"' || c == '\'') {
            current += c;
            for (++i; i < format.size(); ++i) {
                current += format[i];
                if (format[i] == c)
                    break;
            }
        } else if (c == '\\' && i + 1 < format.size()) {
            current += c;
            current += format[++i];
        } else if (c == ';') {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

// Returns the tokens and the power of ten by which the value is to be multiplied. A percent sign
// adds 2 and a per mille sign 3, while the sign itself remains as literal text: 0.125 under "0.0%"
// prints 12.5%.
std::pair<QList<_Tok>, long long> _tokens(const QString &section)
{
    QList<_Tok> toks;
    long long shift = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == '\\') {
            toks.append({_Kind::Lit, i + 1 < section.size() ? QString(section[++i]) : QString(c)});
        } else if (c == '"' || c == '\'') {
            const qsizetype close = section.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as its text.
            const qsizetype end = close < 0 ? section.size() : close;
            toks.append({_Kind::Lit, section.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == '%') {
            toks.append({_Kind::Lit, QString(c)});
            shift += 2;
        } else if (c == QChar(0x2030)) {
            toks.append({_Kind::Lit, QString(c)});
            shift += 3;
        } else if (c == '0') {
            toks.append({_Kind::Zero, {}});
        } else if (c == '#') {
            toks.append({_Kind::Hash, {}});
        } else if (c == '.') {
            toks.append({_Kind::Point, {}});
        } else if (c == ',') {
            toks.append({_Kind::Comma, {}});
        } else {
            toks.append({_Kind::Lit, QString(c)});
        }
    }
    return {toks, shift};
}

// Every "%" moves the point; a format of millions of them must not overflow it.
int _clampShift(long long shift) { return int(std::clamp(shift, -100000000LL, 100000000LL)); }

// The layout of one section, worked out once. firstPh and lastPh are positions in intToks and stay
// -1 when the integer part has no placeholder.
class _Section {
public:
    explicit _Section(const QString &text)
    {
        auto [tokens, percentShift] = _tokens(text);
        toks = std::move(tokens);
        shift = percentShift;
        for (qsizetype i = 0; i < toks.size(); ++i) {
            // The first point divides the section. Later points end up in fracToks, where write()
            // passes over them.
            if (toks[i].kind == _Kind::Point) {
                pointAt = i;
                break;
            }
        }
        intToks = pointAt < 0 ? toks : toks.mid(0, pointAt);
        if (pointAt >= 0)
            fracToks = toks.mid(pointAt + 1);
        for (qsizetype i = 0; i < intToks.size(); ++i) {
            if (_isPh(intToks[i])) {
                if (firstPh < 0)
                    firstPh = i;
                lastPh = i;
            }
        }
        // Commas directly behind the last integer placeholder divide by 1000 apiece: "0,," prints
        // 1234567 as 1.
        for (qsizetype i = lastPh < 0 ? 0 : lastPh + 1; i < intToks.size() && intToks[i].kind == _Kind::Comma; ++i)
            shift -= 3;
        // A comma anywhere between the first and last integer placeholder turns on grouping by
        // thousands.
        for (qsizetype i = std::max<qsizetype>(firstPh, 0); i < lastPh; ++i)
            grouping = grouping || intToks[i].kind == _Kind::Comma;
        int index = 0;
        for (const auto &t : fracToks) {
            if (!_isPh(t))
                continue;
            ++maxDec;
            ++index;
            // Ends up as the position of the last '0', so a '#' before it counts as required too:
            // "0.0#0#" allows four decimals and keeps at least three.
            if (t.kind == _Kind::Zero)
                minDec = index;
        }
        // From the first '0' on, a '#' also demands a digit: "#0#" has a minimum of two integer
        // digits.
        bool seenZero = false;
        for (const auto &t : intToks) {
            seenZero = seenZero || t.kind == _Kind::Zero;
            if (seenZero && _isPh(t))
                ++minInt;
        }
    }

    NetDec round(const NetDec &value) const
    {
        // Scaling comes first, so the decimals are counted on the printed value. Cutting to 15
        // significant digits removes the binary tail before the last rounding: 2.675 is stored as
        // 2.67499999999999982..., becomes 2.675 again and prints as 2.68 under "0.00".
        return value.shift(_clampShift(shift)).significant(15, true).fixed(maxDec);
    }

    QString write(const NetDec &value, bool negative) const
    {
        auto [whole, fraction] = value.parts(maxDec);
        // Decimals beyond the required ones are dropped while they are zeros: 1.5 under "0.0##"
        // stays 1.5.
        while (int(fraction.size()) > minDec && fraction.back() == '0')
            fraction.pop_back();
        // parts() gives an empty integer part for values below 1, so "0" prints a zero here and
        // "#" prints nothing.
        if (int(whole.size()) < minInt)
            whole.insert(0, std::size_t(minInt) - whole.size(), '0');
        QString out;
        // The minus goes ahead of the literals too, and is left out when there is no digit to
        // print.
        if (negative && (!whole.empty() || !fraction.empty()))
            out += '-';
        writeInteger(out, whole);
        if (pointAt >= 0) {
            if (!fraction.empty())
                out += '.';
            std::size_t next = 0;
            for (const auto &t : fracToks) {
                if (_isPh(t)) {
                    if (next < fraction.size())
                        out += QChar(fraction[next]);
                    ++next;
                } else if (t.kind == _Kind::Lit) {
                    out += t.text;
                }
            }
        }
        return out;
    }

private:
    void writeInteger(QString &out, const std::string &whole) const
    {
        if (firstPh < 0) {
            for (const auto &t : intToks)
                if (t.kind == _Kind::Lit)
                    out += t.text;
            return;
        }
        if (grouping) {
            for (qsizetype i = 0; i < firstPh; ++i)
                if (intToks[i].kind == _Kind::Lit)
                    out += intToks[i].text;
            out += _text(groupText(whole));
            for (qsizetype i = lastPh + 1; i < intToks.size(); ++i)
                if (intToks[i].kind == _Kind::Lit)
                    out += intToks[i].text;
            return;
        }
        // Digits are dealt from the right, one to a placeholder, and those left over go in front
        // of the first placeholder: 1234 under "0-00" prints 12-34. Placeholders without a digit
        // print nothing.
        QList<QString> handed(intToks.size());
        qsizetype left = qsizetype(whole.size());
        for (qsizetype i = intToks.size(); i-- > 0;) {
            if (_isPh(intToks[i]) && left > 0)
                handed[i] = QChar(whole[std::size_t(--left)]);
        }
        handed[firstPh].prepend(_text(whole.substr(0, std::size_t(left))));
        for (qsizetype i = 0; i < intToks.size(); ++i) {
            if (_isPh(intToks[i]))
                out += handed[i];
            else if (intToks[i].kind == _Kind::Lit)
                out += intToks[i].text;
        }
    }

    QList<_Tok> toks;
    qsizetype pointAt = -1;
    QList<_Tok> intToks;
    QList<_Tok> fracToks;
    qsizetype firstPh = -1;
    qsizetype lastPh = -1;
    long long shift = 0;
    bool grouping = false;
    int maxDec = 0;
    int minDec = 0;
    int minInt = 0;
};

QString _zeroSection(const QString &text) { return _Section(text).write(NetDec(), false); }

}

QString customNum(const QString &format, double x)
{
    const QStringList secs = _sections(format);
    const NetDec exact = NetDec::of(x);
    const bool neg = std::signbit(x);
    // An empty third section counts as absent, so zero then falls to another section.
    const bool hasZeroSection = secs.size() >= 3 && !secs[2].isEmpty();
    if (neg && secs.size() >= 2 && !secs[1].isEmpty()) {
        // The second section brings its own marking for negatives, so no minus is added: -5 under
        // "0;(0)" prints (5).
        const NetDec rounded = _Section(secs[1]).round(exact);
        if (!rounded.isZero())
            return _Section(secs[1]).write(rounded, false);
        // A negative that rounds to zero is no longer shown as negative: -0.3 under "0;(0)" prints
        // 0.
        return hasZeroSection ? _zeroSection(secs[2]) : _Section(secs[0]).write(rounded, false);
    }
    if (exact.isZero() && hasZeroSection)
        return _zeroSection(secs[2]);
    const _Section first(secs[0]);
    const NetDec rounded = first.round(exact);
    // The zero section also takes values that become zero by rounding: 0.4 under "0;-0;none"
    // prints none.
    if (rounded.isZero() && !exact.isZero() && hasZeroSection)
        return _zeroSection(secs[2]);
    // The sign is decided after rounding, so -0.3 under "0" prints 0 and not -0.
    return first.write(rounded, neg && !rounded.isZero());
}

}
