#pragma once

#include "net/JsonList.h"
#include "net/JsonObject.h"
#include "net/JsonValue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <stdexcept>

// Text that is not JSON, or a value JSON cannot carry (a non-finite real).
class JsonFormatError : public std::runtime_error {
public:
    JsonFormatError(const QString &message, qsizetype offset)
        : std::runtime_error(message.toStdString()), offset_(offset) {}
    qsizetype offset() const { return offset_; }

private:
    qsizetype offset_;
};

// Reading and writing JSON text (UTF-8) into and out of JsonValue.
class Json {
public:
    // Any top-level value. Throws JsonFormatError.
    static JsonValue parse(QByteArrayView utf8);
    // Compact text (no blanks), keys in their order. Throws JsonFormatError
    // for a non-finite real, which JSON cannot carry.
    static QByteArray encode(const JsonValue &value);
    // The shortest text that reads back to the same real, ".0" on whole
    // values, exponent form at 1e21 and above and below 1e-6 ("1e+21",
    // "1.5e-7"); "NaN", "Infinity", "-Infinity" for the others.
    static QString realText(double value);
};
