/*
 * Turns a double into fixed-point text by printing its exact binary value and then rounding the
 * decimal digits by hand. The text is cut after the wanted decimals, and the first dropped digit
 * alone decides whether a carry runs back through the kept ones. NaN and infinities come back as
 * words before any digit work.
 */
#include "core/FixedText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Enough decimals that printf writes the exact binary value with nothing to round.
int exactPrecision(double magnitude, int decimals)
{
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    const int fractionBits = std::max(0, 53 - exponent);
    // At least one digit past the wanted decimals is kept, since the rounding reads it; 1100 still
    // covers the 1074 decimals of the smallest double.
    return std::clamp(fractionBits, decimals + 1, 1100);
}

void roundUpAt(std::string &digits, std::size_t last)
{
    for (std::size_t i = last + 1; i-- > 0;) {
        if (digits[i] == '.')
            continue;
        if (digits[i] < '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    // Reached only when every digit was 9: 9.96 at one decimal is cut to "9.9", turns to "0.0" and
    // becomes "10.0".
    digits.insert(digits.begin(), '1');
}

}

QString FixedText::magnitude(double x, int decimals)
{
    decimals = std::clamp(decimals, 0, 100);
    const double m = std::fabs(x);
    if (std::isnan(m))
        return QStringLiteral("NaN");
    if (std::isinf(m))
        return QStringLiteral("Infinity");
    const int precision = exactPrecision(m, decimals);
    std::string text(std::size_t(precision) + 320, '\0');
    const int n = std::snprintf(text.data(), text.size(), "%.*f", precision, m);
    text.resize(std::size_t(n));
    const std::size_t point = text.find('.');
    const std::size_t keepEnd = decimals == 0 ? point : point + 1 + std::size_t(decimals);
    // For 0.125 at two decimals this reads the 5 after "0.12", giving "0.13".
    const bool up = text[point + 1 + std::size_t(decimals)] >= '5';
    text.resize(keepEnd);
    if (up)
        roundUpAt(text, keepEnd - 1);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString FixedText::signedText(double x, int decimals)
{
    const QString digits = magnitude(x, decimals);
    return std::signbit(x) && !std::isnan(x) ? "-" + digits : digits;
}

bool FixedText::hasNonZeroDigit(const QString &digits)
{
    return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c >= '1' && c <= '9'; })
        || digits.contains(QLatin1String("NaN")) || digits.contains(QLatin1String("Infinity"));
}
