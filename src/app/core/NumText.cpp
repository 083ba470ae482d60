/*
 * Reads typed numbers in two ways. read() is strict: it follows the interface language's
 * separators and digit limits and rejects every other character. parse() tries read() first and
 * falls back to normalize(), which drops what it does not know and treats each separator as a
 * decimal point.
 */
#include "core/NumText.h"

#include "core/L.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// Each language's separators as its users type them; the Arabic decimal one is read in every language.
struct Separators {
    QString decimal;
    QString group;
};

Separators separatorsOf(const QString &lang)
{
    if (lang == QLatin1String("fr"))
        return {QStringLiteral(".,\u066B"), QStringLiteral(" \u00A0\u202F")};
    if (lang == QLatin1String("ar"))
        return {QStringLiteral(".\u066B"), QStringLiteral(",\u066C")};
    return {QStringLiteral(".\u066B"), QStringLiteral(",\u066C")};
}

// The Western digit of a Western, Arabic-Indic or Eastern Arabic-Indic one; -1 for anything else.
int digitOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    return -1;
}

// The digits of a text in thousands groups, or none when the groups are not of three.
std::optional<QString> ungrouped(const QStringList &groups)
{
    // A number typed without separators may be of any length; the group rules start with the first
    // separator.
    if (groups.size() == 1)
        return groups.first();
    // The first group holds one to three digits and the others exactly three, so "1,234" passes
    // but "12,34" does not.
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return std::nullopt;
    return groups.join(QString());
}

}

QString NumText::normalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        // Order and repeats are not checked here: "1,234.5" becomes "1.234.5", which parse() then
        // refuses.
        if (const int digit = digitOf(c); digit >= 0)
            out += QChar(u'0' + digit);
        else if (u == ',' || u == '.' || u == 0x066B)
            out += '.';
        else if (u == '-')
            out += c;
    }
    return out;
}

double NumText::parse(const QString &text)
{
    // Any number of digits a double can hold, in as many decimals as given.
    constexpr int doubleDigits = 308;
    // The limit of 308 digits keeps the whole part below the largest double.
    if (const std::optional<double> typed = read(text, doubleDigits, doubleDigits))
        return *typed;
    static const QRegularExpression number(QStringLiteral(R"(^-?(\d+\.?\d*|\.\d+)$)"));
    // Reached by what read() refuses, such as a minus sign, or "12,34" in English, which becomes
    // 12.34 here.
    const QString n = normalize(text);
    if (!number.match(n).hasMatch())
        return 0;
    const double value = n.toDouble();
    // A digit run too long for a double would be infinite, and counts as 0.
    return std::isfinite(value) ? value : 0;
}

std::optional<double> NumText::read(const QString &text, int decimals, int integerDigits)
{
    const Separators separators = separatorsOf(L::lang());
    // Starts with one empty group, so there is a last one to append to even when the text opens
    // with a separator.
    QStringList groups{QString()};
    QString fraction;
    bool inFraction = false;
    for (const QChar c : text.trimmed()) {
        // In English "1,234.5" fills the groups "1" and "234" and the fraction "5". Once in the
        // fraction, any separator ends the reading with none.
        if (const int digit = digitOf(c); digit >= 0)
            (inFraction ? fraction : groups.last()) += QChar(u'0' + digit);
        else if (!inFraction && separators.decimal.contains(c))
            inFraction = true;
        else if (!inFraction && separators.group.contains(c))
            groups.append(QString());
        else
            return std::nullopt;
    }
    const std::optional<QString> whole = ungrouped(groups);
    // Digits are needed on at least one side: ".5" is read as 0.5, "." alone is none.
    if (!whole || (whole->isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    if (whole->size() > integerDigits || fraction.size() > decimals)
        return std::nullopt;
    const QString plain = (whole->isEmpty() ? QStringLiteral("0") : *whole) + u'.' + fraction;
    const double value = plain.toDouble();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}
