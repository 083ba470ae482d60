#pragma once

#include <QString>

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

class JsonObject;
class JsonList;
using JsonObjectPtr = std::shared_ptr<JsonObject>;
using JsonListPtr = std::shared_ptr<JsonList>;

// One JSON value. Objects and lists are shared nodes: copying a value copies
// the handle, so a write through any holder is seen by all of them. Integers
// (64-bit) and reals are different kinds; 5 and 5.0 are not equal.
class JsonValue {
public:
    enum class Kind { Null, Bool, Int, Real, Text, Object, List };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : v_(value) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JsonValue(T value) : v_(static_cast<qint64>(value)) {}
    template <std::floating_point T>
    JsonValue(T value) : v_(static_cast<double>(value)) {}
    JsonValue(const QString &text) : v_(text) {}
    JsonValue(QString &&text) : v_(std::move(text)) {}
    JsonValue(const char *utf8) : v_(QString::fromUtf8(utf8)) {}
    JsonValue(const char16_t *text) : v_(QString::fromUtf16(text)) {}
    JsonValue(const std::optional<QString> &text);
    JsonValue(JsonObjectPtr object);
    JsonValue(JsonListPtr list);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isInt() || isReal(); }
    bool isText() const { return kind() == Kind::Text; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isList() const { return kind() == Kind::List; }

    // Exact accessors: each answers the empty value of its kind when the
    // value holds another kind (no conversions; Js does those).
    bool boolean() const;
    qint64 integer() const;
    double real() const;
    const QString &text() const;
    const JsonObjectPtr &object() const;
    const JsonListPtr &list() const;

    // Structural: objects compare as maps (order aside), lists in order.
    friend bool operator==(const JsonValue &a, const JsonValue &b);

private:
    std::variant<std::monostate, bool, qint64, double, QString, JsonObjectPtr, JsonListPtr> v_;
};
