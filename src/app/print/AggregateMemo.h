#pragma once

#include "print/ReportFormula.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The aggregates of one render. A detail formula that sums the rows is worked out
// for every row; the sum over the same rows is the same each time, so each
// function over one field of one row set is computed once. The key holds the
// function, the field and the row set, never a formula's text: the rest of a
// formula differs from place to place.
class AggregateMemo {
public:
    using Value = ReportFormula::Value;

    Value of(const QString &function, const std::optional<QString> &field, const QList<TextFields> &rows,
             const std::function<Value()> &compute);
    // How many aggregates have been worked out.
    qsizetype computed() const { return values_.size(); }

private:
    struct Key {
        QString function;
        std::optional<QString> field;
        const TextFields *rows;
        qsizetype rowCount;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.function, key.field.value_or(QString()), key.field.has_value(), key.rows,
                          key.rowCount);
    }

    QHash<Key, Value> values_;
};
