#pragma once

#include "net/JsonValue.h"

#include <QHash>
#include <QStringView>

#include <utility>
#include <vector>

// A JSON object that keeps its keys in insertion order. Small objects are
// searched in place; larger ones get a hash index on first lookup.
class JsonObject {
public:
    using Entry = std::pair<QString, JsonValue>;

    static JsonObjectPtr create() { return std::make_shared<JsonObject>(); }

    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    bool contains(QStringView key) const { return indexOf(key) >= 0; }

    // Null when the key is absent.
    JsonValue value(QStringView key) const;
    const JsonValue *find(QStringView key) const;
    JsonValue *find(QStringView key);

    // Replaces the value of an existing key in place, else appends the key.
    void insert(const QString &key, JsonValue value);
    bool remove(QStringView key);

    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    const Entry &at(qsizetype position) const { return entries_[size_t(position)]; }

    // The parser appends members as they come and settles repeats once at the
    // end of the object: the last value wins at the first key's place.
    void appendParsed(QString key, JsonValue value) { entries_.emplace_back(std::move(key), std::move(value)); }
    void mergeRepeatedKeys();

private:
    qsizetype indexOf(QStringView key) const;
    void dropIndex() const;

    std::vector<Entry> entries_;
    // Views into the keys held by entries_; a QString's characters stay put
    // when the entry moves, so the views survive the vector growing.
    mutable QHash<QStringView, qsizetype> index_;
    mutable bool indexed_ = false;
};
