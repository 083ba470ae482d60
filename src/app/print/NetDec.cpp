/*
 * Holds a magnitude as decimal digits and a point position, so that rounding and layout work on
 * digits instead of binary fractions. The point stands after the first `point` digits: "125" is
 * 1.25 with point 1 and 0.0125 with point -1. of() expands a double exactly and dec15() gives at
 * most 15 significant digits; both drop the sign, which is left to the caller. significant() and
 * fixed() round through roundTo(), and the text functions lay the digits out without rounding, so
 * rounding has to come first.
 */
#include "print/NetDec.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace net_format {

namespace {

constexpr std::uint32_t _limbBase = 1000000000;

// Little-endian base-10^9 magnitude; only ever multiplied by small factors.
using _Big = std::vector<std::uint32_t>;

void _mulSmall(_Big &big, std::uint64_t factor)
{
    std::uint64_t carry = 0;
    for (auto &limb : big) {
        const std::uint64_t product = limb * factor + carry;
        limb = std::uint32_t(product % _limbBase);
        carry = product / _limbBase;
    }
    // The carry can exceed one limb, since a factor such as 5^13 is larger than the limb base; the
    // loop then appends more than one.
    while (carry) {
        big.push_back(std::uint32_t(carry % _limbBase));
        carry /= _limbBase;
    }
}

// Multiplies by base^exponent in steps of base^chunk, then by what remains: 5^20 with chunk 13 is
// 5^13 times 5^7. The chunk must be small enough for a limb times the step, plus carry, to fit 64
// bits; 5^13 is about 1.2e9, which leaves room.
void _mulPower(_Big &big, std::uint64_t base, int exponent, int chunk)
{
    std::uint64_t step = 1;
    for (int i = 0; i < chunk; ++i)
        step *= base;
    for (; exponent >= chunk; exponent -= chunk)
        _mulSmall(big, step);
    std::uint64_t rest = 1;
    for (int i = 0; i < exponent; ++i)
        rest *= base;
    _mulSmall(big, rest);
}

std::string _bigText(const _Big &big)
{
    std::string text = std::to_string(big.back());
    char limb[10];
    // Lower limbs need their leading zeros: limbs 5 and 12, lowest first, read 12000000005. The
    // vector must not be empty, which _bigOf() ensures even for 0.
    for (auto i = big.size() - 1; i-- > 0;) {
        std::snprintf(limb, sizeof limb, "%09u", unsigned(big[i]));
        text += limb;
    }
    return text;
}

_Big _bigOf(std::uint64_t m)
{
    _Big big;
    do {
        big.push_back(std::uint32_t(m % _limbBase));
        m /= _limbBase;
    } while (m);
    return big;
}

bool _isNonZeroDigit(char c) { return c >= '1' && c <= '9'; }

}

NetDec NetDec::of(double x)
{
    // Takes the double apart as m x 2^e. Normal numbers have an implied top bit that is put back
    // here; subnormals lack it and share the exponent -1074.
    const auto bits = std::bit_cast<std::uint64_t>(x);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    const int biased = int((bits >> 52) & 0x7FF);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t(1) << 52;
        e = biased - 1075;
    }
    if (m == 0)
        return {};
    _Big big = _bigOf(m);
    NetDec d;
    if (e >= 0) {
        _mulPower(big, 2, e, 29);
        d.digits = _bigText(big);
        d.point = int(d.digits.size());
        return d;
    }
    // Dividing by 2^k equals multiplying by 5^k and moving the point k places, so the expansion is
    // exact: 3/4 is 3 x 25 = 75 with the point moved two places.
    _mulPower(big, 5, -e, 13);
    d.digits = _bigText(big);
    d.point = int(d.digits.size()) + e;
    d.trim();
    return d;
}

NetDec NetDec::dec15(double x)
{
    const double magnitude = std::fabs(x);
    // The shortest text that reads back as the same double is used if it has at most 15 digits.
    // Longer ones, and subnormals, are rounded from the exact expansion: 0.30000000000000004
    // becomes 0.3.
    if (magnitude >= 2.2250738585072014e-308 && std::isfinite(magnitude)) {
        char buf[64];
        const auto end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
        const std::string s(buf, end);
        const auto ePos = s.find('e');
        const std::string mantissa = s.substr(0, ePos);
        const int exp = ePos == std::string::npos ? 0 : std::atoi(s.c_str() + ePos + 1);
        const auto dot = mantissa.find('.');
        const std::string intDigits = mantissa.substr(0, dot);
        std::string all = intDigits + (dot == std::string::npos ? "" : mantissa.substr(dot + 1));
        const auto k = all.find_first_of("123456789");
        if (k == std::string::npos)
            return {};
        std::string sig = all.substr(k);
        sig.erase(sig.find_last_not_of('0') + 1);
        if (sig.size() <= 15) {
            NetDec d;
            d.digits = sig;
            // Skipped leading zeros move the point left: 0.0012 has one integer digit and three
            // zeros to skip, so "12" gets point -2.
            d.point = exp + int(intDigits.size()) - int(k);
            return d;
        }
    }
    return of(x).significant(15, true);
}

bool NetDec::isZero() const
{
    return std::none_of(digits.begin(), digits.end(), _isNonZeroDigit);
}

long long NetDec::firstSignificant() const
{
    const auto i = digits.find_first_of("123456789");
    return i == std::string::npos ? -1 : (long long)i;
}

int NetDec::exponent() const
{
    const long long first = firstSignificant();
    // The power of ten of the first nonzero digit: 1250 gives 3 and 0.0125 gives -2. Zero gives 0.
    return first < 0 ? 0 : int(point - first - 1);
}

NetDec NetDec::significant(int n, bool halfEven) const
{
    NetDec copy = *this;
    const long long first = firstSignificant();
    // Counting starts at the first nonzero digit, so leading zeros do not use up precision.
    if (first >= 0)
        copy.roundTo(n + first, halfEven);
    return copy;
}

NetDec NetDec::fixed(int n) const
{
    NetDec copy = *this;
    // Exact halves go up in magnitude here, unlike with halfEven: 2.5 to no decimals gives 3.
    copy.roundTo((long long)point + n, false);
    return copy;
}

NetDec NetDec::shift(int n) const
{
    if (isZero())
        return {};
    NetDec copy = *this;
    copy.point += n;
    return copy;
}

void NetDec::roundTo(long long pos, bool halfEven)
{
    if (pos >= (long long)digits.size())
        return;
    // The first dropped place lies ahead of the stored digits and is therefore 0, so nothing
    // rounds up: 0.004 to no decimals is 0.
    if (pos < 0) {
        *this = {};
        return;
    }
    const auto at = std::size_t(pos);
    const char decider = digits[at];
    bool up = decider > '5';
    // A 5 with a nonzero digit somewhere behind it is more than half and goes up. An exact half
    // goes up too, unless halfEven is set and the digit before is even or absent: 2.5 then gives 2
    // and 3.5 gives 4.
    if (decider == '5') {
        const bool laterNonZero = std::any_of(digits.begin() + long(at) + 1, digits.end(), _isNonZeroDigit);
        if (laterNonZero || !halfEven)
            up = true;
        else
            up = at > 0 && (digits[at - 1] - '0') % 2 == 1;
    }
    // No digit is kept, so the result is zero or a single 1 one place higher: 0.6 to no decimals
    // becomes "1" with point 1.
    if (at == 0) {
        if (up) {
            digits = "1";
            point += 1;
        } else {
            *this = {};
        }
        return;
    }
    digits.resize(at);
    if (!up)
        return;
    // Carries through a run of nines. If the run reaches the front, a new digit moves the point:
    // 9.99 to one decimal goes from "99" to "100" with point 2, which is 10.0.
    std::size_t i = at;
    while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
    if (i == 0) {
        digits.insert(digits.begin(), '1');
        point += 1;
    } else {
        ++digits[i - 1];
    }
}

void NetDec::trim()
{
    std::size_t lead = 0;
    // Leading zeros go while at least one integer digit remains. The loop below removes zeros
    // behind the point alone, so "1500" with point 1 becomes "15" but "100" with point 3 stays.
    while (digits.size() - lead >= 2 && digits[lead] == '0' && point >= 2) {
        ++lead;
        --point;
    }
    digits.erase(0, lead);
    std::size_t len = digits.size();
    while (len >= 2 && digits[len - 1] == '0' && point < (long long)len)
        --len;
    digits.resize(len);
}

std::pair<std::string, std::string> NetDec::parts(std::optional<int> fracDigits) const
{
    std::string whole;
    std::string fraction;
    const long long count = (long long)digits.size();
    // The point may fall within the digits, behind them or ahead of them; in the last two cases
    // zeros fill the gap.
    if (point > 0) {
        if (point < count) {
            whole = digits.substr(0, std::size_t(point));
            fraction = digits.substr(std::size_t(point));
        } else {
            whole = digits + std::string(std::size_t(point - count), '0');
        }
    } else {
        fraction = std::string(std::size_t(-(long long)point), '0') + digits;
    }
    // Values below 1 are left with an empty integer part, and callers add a "0" if they want one.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // Resizing pads with zeros or cuts digits off, so the value must already be rounded to this
    // many decimals.
    if (fracDigits)
        fraction.resize(std::size_t(std::max(0, *fracDigits)), '0');
    return {whole, fraction};
}

std::string sciText(const NetDec &value, char letter, int minExpDigits,
                    std::optional<int> keepDecimals, bool trimZeros)
{
    const auto first = value.digits.find_first_of("123456789");
    std::string mantissa = first == std::string::npos ? "0" : value.digits.substr(first);
    // One digit before the point plus the decimals asked for; surplus digits are cut, not rounded.
    // "12345" with point 5 and two decimals gives a mantissa of 1.23 and exponent 4.
    if (keepDecimals)
        mantissa.resize(std::size_t(std::max(0, *keepDecimals) + 1), '0');
    if (trimZeros) {
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.empty())
            mantissa = "0";
    }
    if (mantissa.size() > 1)
        mantissa.insert(1, ".");
    const int exp = value.exponent();
    std::string expDigits = std::to_string(std::abs(exp));
    if (int(expDigits.size()) < minExpDigits)
        expDigits.insert(0, std::size_t(minExpDigits) - expDigits.size(), '0');
    return mantissa + letter + (exp < 0 ? '-' : '+') + expDigits;
}

std::string generalText(NetDec value, int precision, char letter)
{
    value.trim();
    const int x = value.exponent();
    // precision selects the notation and does not round. 0.0001 has exponent -4 and is written
    // out, while 0.00001 becomes 1E-05 when the letter is E.
    if (x < -4 || x >= precision)
        return sciText(value, letter, 2, std::nullopt, true);
    auto [whole, fraction] = value.parts();
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string text = whole.empty() ? "0" : whole;
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

std::string groupText(const std::string &digits)
{
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the number of digits still to come is a multiple of three, which
        // gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

}
