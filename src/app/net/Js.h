#pragma once

#include "net/Json.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

// A view over one decoded JSON object, shared with every other holder of
// that object. Key lookup ignores case; every typed reader answers a default
// instead of failing on a missing or mistyped value ("absent" below means
// missing or JSON null).
class Js {
public:
    // A view over a new empty object.
    Js();
    // Wraps the object as it is (no copy); a null pointer gives a new empty object.
    explicit Js(JsonObjectPtr map);

    // An object is wrapped as it is; anything else gives a new empty object.
    static Js of(const JsonValue &value);
    // Throws JsonFormatError for text that is not JSON; a top-level list or
    // scalar gives an empty view.
    static Js parse(QByteArrayView utf8);
    // A view over a new object holding the members in the order given.
    static Js build(std::initializer_list<std::pair<QString, JsonValue>> members);
    // Text read as a whole number: an optional sign, then decimal digits or
    // "0x" and hex digits; no blanks, no fraction. None when it does not read
    // or leaves the 64-bit range.
    static std::optional<qint64> parseInteger(const QString &text);
    // One view per element that is an object, in order; other elements are skipped.
    static QList<Js> rows(const JsonList &list);

    const JsonObjectPtr &map() const { return map_; }

    // A value as `s` reads it: text as it is, other kinds as their JSON text,
    // null as the fallback.
    static QString textOf(const JsonValue &value, const QString &fallback = QString());

    // The value under the key in any case, or null.
    JsonValue operator[](QAnyStringView key) const;

    // Integers as they are, reals truncated toward zero, text read as an
    // integer (sign, digits or "0x" and hex digits) else as a real, bools
    // 1 and 0. A real outside the 64-bit range or not finite gives the default.
    qint64 i(QAnyStringView key, qint64 fallback = 0) const;
    // Numbers, and text read as a real.
    double d(QAnyStringView key, double fallback = 0.0) const;
    // Text as it is; numbers, bools, objects and lists as their JSON text.
    QString s(QAnyStringView key, const QString &fallback = QString()) const;
    std::optional<QString> sn(QAnyStringView key) const;
    // Numbers other than zero, and the texts "true" (any case) and "1".
    bool b(QAnyStringView key) const;
    bool ok() const { return b(u"ok"); }

    // The child object, shared. When there is none (or the value is not an
    // object) a new empty object is stored under the key first.
    Js o(QAnyStringView key) const;
    std::optional<Js> oN(QAnyStringView key) const;
    // Absent gives an empty list; a present value that is not a list throws TypeError.
    QList<Js> list(QAnyStringView key) const;
    std::optional<QList<Js>> listN(QAnyStringView key) const;

    // Stores under the key's existing spelling in any case, else under the key as given.
    void set(QAnyStringView key, JsonValue value) const;
    void set(QAnyStringView key, const Js &child) const { set(key, JsonValue(child.map_)); }

    QByteArray encode() const;
    QString toString() const;

private:
    // The spelling under which the map holds the key, or none.
    std::optional<QString> _real(QStringView key) const;
    const JsonValue *_lookup(QAnyStringView key) const;
    void _rebuildIndex() const;

    JsonObjectPtr map_;
    // Lower-cased key to its spelling in the map; built on the first miss and
    // rebuilt when the map's entry count shows that keys were added directly.
    mutable QHash<QString, QString> lower_;
    mutable bool indexed_ = false;
};
