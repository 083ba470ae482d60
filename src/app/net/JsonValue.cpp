/*
 * Builds values from sources that may be absent, reads them back by exact kind and compares them
 * in depth. An absent text or a null handle leaves the variant at its first alternative, so the
 * value is Null and not an empty text or object. The accessors that return references fall back on
 * a static empty one, so the reference stays valid on a kind mismatch.
 */
#include "net/JsonValue.h"

#include "net/JsonList.h"
#include "net/JsonObject.h"

JsonValue::JsonValue(const std::optional<QString> &text)
{
    if (text)
        v_ = *text;
}

JsonValue::JsonValue(JsonObjectPtr object)
{
    if (object)
        v_ = std::move(object);
}

JsonValue::JsonValue(JsonListPtr list)
{
    if (list)
        v_ = std::move(list);
}

bool JsonValue::boolean() const
{
    const auto *value = std::get_if<bool>(&v_);
    return value && *value;
}

qint64 JsonValue::integer() const
{
    const auto *value = std::get_if<qint64>(&v_);
    return value ? *value : 0;
}

double JsonValue::real() const
{
    const auto *value = std::get_if<double>(&v_);
    return value ? *value : 0.0;
}

const QString &JsonValue::text() const
{
    static const QString none;
    const auto *value = std::get_if<QString>(&v_);
    return value ? *value : none;
}

const JsonObjectPtr &JsonValue::object() const
{
    static const JsonObjectPtr none;
    const auto *value = std::get_if<JsonObjectPtr>(&v_);
    return value ? *value : none;
}

const JsonListPtr &JsonValue::list() const
{
    static const JsonListPtr none;
    const auto *value = std::get_if<JsonListPtr>(&v_);
    return value ? *value : none;
}

// Equal sizes plus every key of a found in b are enough, because keys do not repeat within an
// object.
static bool sameObjects(const JsonObject &a, const JsonObject &b)
{
    if (a.size() != b.size())
        return false;
    for (const auto &[key, value] : a) {
        const JsonValue *other = b.find(key);
        if (!other || !(*other == value))
            return false;
    }
    return true;
}

bool operator==(const JsonValue &a, const JsonValue &b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JsonValue::Kind::Object:
        // Two handles to the same node are equal without walking it.
        return a.object() == b.object() || sameObjects(*a.object(), *b.object());
    case JsonValue::Kind::List:
        return a.list() == b.list() || *a.list() == *b.list();
    default:
        // Same kind on both sides, so the variant compares the held values; a NaN real differs
        // even from itself.
        return a.v_ == b.v_;
    }
}
