#pragma once

#include <QString>
#include <optional>

// Numbers as users type them, Arabic-Indic digits and separators included.
class NumText {
public:
    // The most digits a typed amount holds before its decimal separator.
    static constexpr int maxIntegerDigits = 12;

    static QString normalize(const QString &text);
    // A text read as a number, 0 when it is none: as read() takes it when it
    // can (so "1,000" is a thousand in English), else leniently with any of
    // ",", "." and "٫" as the decimal point; never an infinite number.
    static double parse(const QString &text);
    // A number typed into a box, by the interface language's separators: the
    // decimal one ("." and "٫" always, "," in French) and the group one
    // ("," and "٬" in Arabic and English, spaces in French) between groups of
    // three digits. None when the text is not such a number or holds more
    // digits before or after the decimal separator than allowed.
    static std::optional<double> read(const QString &text, int decimals, int integerDigits = maxIntegerDigits);
};
