/*
 * Reads and writes the members of a shared JSON object by key in any case, converting values
 * leniently. The typed readers go through `_lookup`, which tries the exact spelling first and
 * turns to a lower-cased index only on a miss. Writes go through `set`, which asks the same index
 * for an existing spelling, so a key does not gain a second one. Views made from the same object
 * share it, so a write through one shows in the others, while each view keeps an index of its own.
 */
#include "net/Js.h"

#include "core/Errors.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Holds the characters of a key as UTF-16, converting only keys given in
// another encoding.
class _Key {
public:
    explicit _Key(QAnyStringView key)
    {
        key.visit([this](auto text) {
            if constexpr (std::is_same_v<decltype(text), QStringView>) {
                // Borrowed, not copied: the caller's key must outlive this object.
                view_ = text;
            } else {
                owned_ = text.toString();
                view_ = owned_;
            }
        });
    }
    QStringView view() const { return view_; }

private:
    QString owned_;
    QStringView view_;
};

std::optional<qint64> _truncated(double value)
{
    // 2^63 is exact as a double; every finite value in [-2^63, 2^63) fits.
    constexpr double limit = 9223372036854775808.0;
    // The bounds differ because -2^63 is a valid qint64 and 2^63 is not; converting a double
    // outside them would be undefined behaviour.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    return qint64(value);
}

// The whole text must be one number: "12abc" gives none, and so does "1e400", which is out of
// range.
std::optional<double> _realText(const QString &trimmed)
{
    QByteArray ascii = trimmed.toLatin1();
    const char *at = ascii.constData();
    const char *end = at + ascii.size();
    // from_chars takes a leading minus but no plus, so a plus is skipped here; the check below
    // then keeps "+-5" from reading as -5.
    const bool plus = at != end && *at == '+';
    if (plus)
        ++at;
    if (at == end || (plus && *at == '-'))
        return std::nullopt;
    double value = 0;
    const auto read = std::from_chars(at, end, value, std::chars_format::general);
    if (read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> Js::parseInteger(const QString &text)
{
    QByteArray ascii = text.toLatin1();
    const char *at = ascii.constData();
    const char *end = at + ascii.size();
    bool negative = false;
    if (at != end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';
    int base = 10;
    // At least one character must follow the prefix. A bare "0x" is read as decimal, stops at the
    // "x" and gives none.
    if (end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
        base = 16;
        at += 2;
    }
    quint64 magnitude = 0;
    if (at == end || *at == '+' || *at == '-')
        return std::nullopt;
    const auto read = std::from_chars(at, end, magnitude, base);
    if (read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    // A negative number may be one larger in magnitude: "-9223372036854775808" fits, the same
    // digits without the sign do not.
    if (magnitude > maxPositive + (negative ? 1 : 0))
        return std::nullopt;
    // Negated while unsigned, since the magnitude 2^63 has no positive qint64 to negate.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

Js::Js() : map_(JsonObject::create()) {}

Js::Js(JsonObjectPtr map) : map_(map ? std::move(map) : JsonObject::create()) {}

Js Js::of(const JsonValue &value)
{
    return Js(value.object());
}

Js Js::parse(QByteArrayView utf8)
{
    return of(Json::parse(utf8));
}

Js Js::build(std::initializer_list<std::pair<QString, JsonValue>> members)
{
    Js view;
    for (const auto &[key, value] : members)
        view.map_->insert(key, value);
    return view;
}

QList<Js> Js::rows(const JsonList &list)
{
    QList<Js> views;
    views.reserve(qsizetype(list.size()));
    for (const JsonValue &item : list) {
        if (item.isObject())
            views.append(Js(item.object()));
    }
    return views;
}

void Js::_rebuildIndex() const
{
    lower_.clear();
    lower_.reserve(map_->size());
    // Of spellings that differ only in case, the last one in the map's order stays in the index;
    // the others are still found by their exact spelling.
    for (const auto &entry : *map_)
        lower_.insert(entry.first.toLower(), entry.first);
    indexed_ = true;
}

std::optional<QString> Js::_real(QStringView key) const
{
    if (map_->contains(key))
        return key.toString();
    if (!indexed_ || lower_.size() != map_->size())
        _rebuildIndex();
    const auto spelled = lower_.constFind(key.toString().toLower());
    // Removing one key directly and adding another leaves the count equal, so an indexed spelling
    // is checked against the map before use.
    if (spelled == lower_.constEnd() || !map_->contains(*spelled))
        return std::nullopt;
    return *spelled;
}

// The result points into the map, so use it before the map is changed.
const JsonValue *Js::_lookup(QAnyStringView key) const
{
    const _Key text(key);
    // An exact match holding null ends the search as absent; other spellings of the key are not
    // tried.
    if (const JsonValue *exact = map_->find(text.view()))
        return exact->isNull() ? nullptr : exact;
    const std::optional<QString> spelled = _real(text.view());
    if (!spelled)
        return nullptr;
    const JsonValue *found = map_->find(*spelled);
    return found && !found->isNull() ? found : nullptr;
}

JsonValue Js::operator[](QAnyStringView key) const
{
    const JsonValue *found = _lookup(key);
    return found ? *found : JsonValue();
}

qint64 Js::i(QAnyStringView key, qint64 fallback) const
{
    const JsonValue *value = _lookup(key);
    if (!value)
        return fallback;
    switch (value->kind()) {
    case JsonValue::Kind::Int:
        return value->integer();
    case JsonValue::Kind::Real:
        return _truncated(value->real()).value_or(fallback);
    case JsonValue::Kind::Bool:
        return value->boolean() ? 1 : 0;
    case JsonValue::Kind::Text: {
        const QString trimmed = value->text().trimmed();
        // Whole numbers are tried first because a double is exact only up to 2^53:
        // "9007199254740993" would lose its last digit as a real.
        if (const auto whole = parseInteger(trimmed))
            return *whole;
        // "12.7" gives 12 and "1e3" gives 1000. "9223372036854775808" is too large for
        // `parseInteger`, reads as a real and is refused by `_truncated`, so it gives the
        // fallback.
        if (const auto real = _realText(trimmed))
            return _truncated(*real).value_or(fallback);
        return fallback;
    }
    default:
        return fallback;
    }
}

// Unlike `i`, bools and hex text give the fallback here: "0x10" is 16 for `i`, but the real reader
// stops at the "x".
double Js::d(QAnyStringView key, double fallback) const
{
    const JsonValue *value = _lookup(key);
    if (!value)
        return fallback;
    switch (value->kind()) {
    case JsonValue::Kind::Int:
        return double(value->integer());
    case JsonValue::Kind::Real:
        return value->real();
    case JsonValue::Kind::Text:
        return _realText(value->text().trimmed()).value_or(fallback);
    default:
        return fallback;
    }
}

// The fallback serves null alone; an empty text is returned as it is.
QString Js::textOf(const JsonValue &value, const QString &fallback)
{
    switch (value.kind()) {
    case JsonValue::Kind::Text:
        return value.text();
    case JsonValue::Kind::Int:
        return QString::number(value.integer());
    case JsonValue::Kind::Real:
        return Json::realText(value.real());
    case JsonValue::Kind::Bool:
        return value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Kind::Object:
    case JsonValue::Kind::List:
        // A non-finite real inside an object or list makes the encoder throw JsonFormatError,
        // whereas one standing alone gives a text such as "NaN".
        return QString::fromUtf8(Json::encode(value));
    case JsonValue::Kind::Null:
        break;
    }
    return fallback;
}

QString Js::s(QAnyStringView key, const QString &fallback) const
{
    const JsonValue *value = _lookup(key);
    return value ? textOf(*value, fallback) : fallback;
}

// Keeps an absent value apart from an empty text, which `s` with its default fallback does not.
std::optional<QString> Js::sn(QAnyStringView key) const
{
    if (!_lookup(key))
        return std::nullopt;
    return s(key);
}

bool Js::b(QAnyStringView key) const
{
    const JsonValue *value = _lookup(key);
    if (!value)
        return false;
    switch (value->kind()) {
    case JsonValue::Kind::Bool:
        return value->boolean();
    case JsonValue::Kind::Int:
        return value->integer() != 0;
    case JsonValue::Kind::Real:
        return value->real() != 0.0;
    case JsonValue::Kind::Text:
        // The text is neither trimmed nor read as a number: "2" is false although the integer 2 is
        // true.
        return value->text() == u"1" || value->text().compare(u"true", Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

Js Js::o(QAnyStringView key) const
{
    if (const JsonValue *value = _lookup(key); value && value->isObject())
        return Js(value->object());
    // The stored child and the returned one share an object, so later writes to it appear in this
    // one. Even a plain read of an absent child therefore adds a member to the encoded form, and a
    // value of another kind is replaced.
    Js child;
    set(key, child);
    return child;
}

// Leaves the object untouched when there is no child, so it suits reads that must not alter the
// encoded form.
std::optional<Js> Js::oN(QAnyStringView key) const
{
    if (const JsonValue *value = _lookup(key); value && value->isObject())
        return Js(value->object());
    return std::nullopt;
}

QList<Js> Js::list(QAnyStringView key) const
{
    const JsonValue *value = _lookup(key);
    if (!value)
        return {};
    if (!value->isList())
        throw TypeError(QStringLiteral("\"%1\" holds no list").arg(key.toString()));
    return rows(*value->list());
}

// A value that is not a list counts as absent here, where `list` throws.
std::optional<QList<Js>> Js::listN(QAnyStringView key) const
{
    if (const JsonValue *value = _lookup(key); value && value->isList())
        return rows(*value->list());
    return std::nullopt;
}

void Js::set(QAnyStringView key, JsonValue value) const
{
    const _Key text(key);
    // With "Total" in the map, setting "total" replaces the value of "Total" and adds no second
    // key.
    const QString spelling = _real(text.view()).value_or(text.view().toString());
    map_->insert(spelling, std::move(value));
    // Keeps the index as large as the map after a new key; otherwise the next inexact lookup would
    // rebuild it.
    if (indexed_)
        lower_.insert(spelling.toLower(), spelling);
}

// Throws JsonFormatError when a real anywhere in the object is not finite, and so does `toString`.
QByteArray Js::encode() const
{
    return Json::encode(JsonValue(map_));
}

QString Js::toString() const
{
    return QString::fromUtf8(encode());
}
