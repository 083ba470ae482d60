#pragma once

#include <QString>

// Fixed-point text of a real rounded on its exact binary value, halves away
// from zero (printf would round 0.125 to 0.12, halves to even).
class FixedText {
public:
    // Digits of |x| with exactly `decimals` decimals ("0.13"); no sign.
    static QString magnitude(double x, int decimals);
    // As magnitude, with "-" in front when x is negative (even when it rounds to zero).
    static QString signedText(double x, int decimals);
    // True when magnitude() has a digit other than 0.
    static bool hasNonZeroDigit(const QString &digits);
};
