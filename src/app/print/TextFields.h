#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <initializer_list>

// Text fields in insertion order: the fields of a document or of one detail
// line as the report renderer and its formulas see them. Setting a key that is
// already present replaces its value in place.
class TextFields {
public:
    TextFields() = default;
    TextFields(std::initializer_list<QPair<QString, QString>> entries);

    void set(const QString &key, const QString &value);
    // The value at exactly this key, or nullptr.
    const QString *find(const QString &key) const;

    const QList<QPair<QString, QString>> &entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }

private:
    QList<QPair<QString, QString>> entries_;
    QHash<QString, qsizetype> index_;
};
