#pragma once

#include "net/JsonValue.h"

// Reading the values of a document payload, which holds what the screens put
// in it: plain maps with the server's keys, matched exactly.
namespace payload_rules {

// An integer as it is; a whole finite real within the 64-bit range as that
// integer; text trimmed and read as a whole number (sign, digits or "0x" and
// hex digits); 0 for anything else.
qint64 payloadInt(const JsonValue &value);

}
