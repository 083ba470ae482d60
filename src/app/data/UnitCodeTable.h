#pragma once

#include "net/UnitCodeItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// The coded units of every item, by item id, with the codes prepared for
// matching once instead of on every scan. Made whole by its constructor and
// only read after, so it may be made on a worker and handed over.
class UnitCodeTable {
public:
    struct Match {
        UnitCodeItem entry;
        UnitCodeRow unit;
    };

    // A later row with the same item id replaces an earlier one.
    explicit UnitCodeTable(const QList<UnitCodeItem> &rows);

    bool isEmpty() const { return items_.isEmpty(); }
    qsizetype size() const { return items_.size(); }
    std::optional<UnitCodeItem> entryOf(qint64 itemId) const;

    // The coded unit a scanned or typed code stands for among the given items:
    // the smallest unit number, then the smallest item id, then the first found.
    std::optional<Match> match(const QString &code, const QSet<qint64> &itemIds) const;

    // A code as it takes part in matching: trimmed, upper-cased, cut to its
    // counted leading characters.
    static QString matchedPart(const UnitCodeRow &unit);

private:
    struct Candidate {
        qint64 item;
        qint64 number;
        UnitCodeRow unit;
    };
    void _index();

    QList<qint64> order_;
    QHash<qint64, UnitCodeItem> items_;
    QHash<QString, QList<Candidate>> byCode_;
};

using UnitCodes = std::shared_ptr<const UnitCodeTable>;
