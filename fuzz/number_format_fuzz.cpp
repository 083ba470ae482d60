// Feeds a double (the first 8 bytes) and a format or number text (the rest) to
// the .NET number and date formats and readers. Besides crashes and sanitizer
// reports it traps on broken promises: a custom or longer date format that
// throws, or a round-trip text that does not read back as the same double.
#include "print/NetFormat.h"

#include <QDateTime>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool isStandardNumberFormat(const QString &f)
{
    if (f.isEmpty() || f.size() > 3 || !((f[0] >= 'a' && f[0] <= 'z') || (f[0] >= 'A' && f[0] <= 'Z')))
        return false;
    for (qsizetype i = 1; i < f.size(); ++i)
        if (f[i] < '0' || f[i] > '9')
            return false;
    return true;
}

void checkRoundTrip(double x)
{
    if (!std::isfinite(x))
        return;
    const auto back = net_format::netParseDouble(net_format::netFormatDouble(QStringLiteral("R"), x));
    if (!back || *back != x)
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::uint64_t bits = 0;
    const std::size_t head = std::min<std::size_t>(size, sizeof bits);
    std::memcpy(&bits, data, head);
    const double x = std::bit_cast<double>(bits);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + head), qsizetype(size - head));

    try {
        net_format::netFormatDouble(text, x);
    } catch (const NetFormatException &) {
        if (!isStandardNumberFormat(text))
            __builtin_trap();
    }
    net_format::netNum(x);
    checkRoundTrip(x);

    if (const auto parsed = net_format::netParseDouble(text))
        checkRoundTrip(*parsed);

    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    try {
        net_format::netFormatDate(at, text, int(bits % 1000));
    } catch (const NetFormatException &) {
        if (text.size() != 1)
            __builtin_trap();
    }
    if (const auto date = net_format::netParseDate(text); date && !date->isValid())
        __builtin_trap();
    return 0;
}
