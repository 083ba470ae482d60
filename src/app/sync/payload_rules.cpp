#include "sync/payload_rules.h"

#include "net/Js.h"

#include <cmath>

namespace payload_rules {

qint64 payloadInt(const JsonValue &value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    switch (value.kind()) {
    case JsonValue::Kind::Int:
        return value.integer();
    case JsonValue::Kind::Real: {
        const double real = value.real();
        const bool whole = std::isfinite(real) && std::trunc(real) == real;
        return whole && real >= -limit && real < limit ? qint64(real) : 0;
    }
    case JsonValue::Kind::Text:
        return Js::parseInteger(value.text().trimmed()).value_or(0);
    default:
        return 0;
    }
}

}
