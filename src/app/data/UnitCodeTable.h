#pragma once

#include "net/UnitCodeItem.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The coded units of every item, by item id, with the codes prepared for
// matching once instead of on every scan. Made whole by its constructor and
// only read after, so it may be made on a worker and handed over.
//
// A hundred thousand items held as decoded objects took thirteen times their
// JSON text, so each item is kept as its text and decoded again only when a
// scan or a unit list asks for it.
class UnitCodeTable {
public:
    struct Match {
        UnitCodeItem entry;
        UnitCodeRow unit;
    };

    // A later row with the same item id replaces an earlier one.
    explicit UnitCodeTable(const QList<UnitCodeItem> &rows);

    bool isEmpty() const { return items_.empty(); }
    qsizetype size() const { return qsizetype(items_.size()); }
    std::optional<UnitCodeItem> entryOf(qint64 itemId) const;

    // The coded unit a scanned or typed code stands for among the given items:
    // the smallest unit number, then the smallest item id, then the first found.
    std::optional<Match> match(const QString &code, const QSet<qint64> &itemIds) const;

    // A code as it takes part in matching: trimmed, upper-cased, cut to its
    // counted leading characters.
    static QString matchedPart(const UnitCodeRow &unit);

private:
    // Where an item's text lies in texts_; sorted by id.
    struct Item {
        qint64 id;
        qsizetype at;
        qsizetype length;
    };
    // One coded unit: its matched part in codes_, and the unit's place among
    // its item's units. Sorted by the part, in the order found within one part.
    struct Code {
        qint64 item;
        qint64 number;
        quint32 at;
        quint32 length;
        quint32 unit;
    };

    void _keep(const UnitCodeItem &row);
    QStringView _codeOf(const Code &code) const { return QStringView(codes_).sliced(code.at, code.length); }
    const Item *_itemOf(qint64 itemId) const;
    UnitCodeItem _decoded(const Item &item) const;

    QByteArray texts_;
    QString codes_;
    std::vector<Item> items_;
    std::vector<Code> byCode_;
};

using UnitCodes = std::shared_ptr<const UnitCodeTable>;
