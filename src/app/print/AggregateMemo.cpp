/*
 * Looks an aggregate up and calls compute only on a miss; rows are recognised by address and
 * count, so they must stay unchanged between calls.
 */
#include "print/AggregateMemo.h"

AggregateMemo::Value AggregateMemo::of(const QString &function, const std::optional<QString> &field,
                                       const QList<TextFields> &rows, const std::function<Value()> &compute)
{
    const Key key{function, field, rows.constData(), rows.size()};
    if (const auto known = values_.constFind(key); known != values_.cend())
        return *known;
    const Value value = compute();
    values_.insert(key, value);
    return value;
}
