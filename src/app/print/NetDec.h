#pragma once

#include <QString>
#include <optional>
#include <string>
#include <utility>

namespace net_format {

// An unsigned decimal number 0.digits × 10^point. Formatting rounds on these
// decimal digits, never on binary fractions. The sign is kept by the caller.
class NetDec {
public:
    std::string digits = "0";
    int point = 1;

    // The exact decimal expansion of |x|.
    static NetDec of(double x);
    // |x| with at most 15 significant digits: the shortest round-trip digits
    // when they are that short, else the exact value rounded ties to even.
    static NetDec dec15(double x);

    bool isZero() const;
    int exponent() const;

    NetDec significant(int n, bool halfEven) const;
    NetDec fixed(int n) const;
    NetDec shift(int n) const;
    void roundTo(long long pos, bool halfEven);
    void trim();
    // Integer and fraction digit texts; the fraction padded or cut to fracDigits when given.
    std::pair<std::string, std::string> parts(std::optional<int> fracDigits = std::nullopt) const;

private:
    long long firstSignificant() const;
};

std::string sciText(const NetDec &value, char letter, int minExpDigits,
                    std::optional<int> keepDecimals = std::nullopt, bool trimZeros = false);
std::string generalText(NetDec value, int precision, char letter);
std::string groupText(const std::string &digits);

// Custom .NET numeric formats (sections, placeholders, literals); never fails.
QString customNum(const QString &format, double x);

}
