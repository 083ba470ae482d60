#pragma once

#include "data/ItemKeys.h"
#include "data/ItemMatcher.h"

#include <QCoro/QCoroTask>
#include "net/PosItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// The search texts of a whole item list in one buffer, so that a search per
// keystroke is one scan of contiguous text instead of one lookup per item. The buffer is UTF-8:
// a word's bytes occur in it exactly where the word does, and codes and Latin names take half
// the room.
class CatalogIndex {
public:
    explicit CatalogIndex(const QList<PosItem> &items);

    // The positions, in list order, of the items whose search text holds every word.
    QList<qsizetype> find(const ItemMatcher &matcher) const;

    // The index of this very list (the same shared array); made on first use.
    static std::shared_ptr<const CatalogIndex> of(const QList<PosItem> &items);
    // Makes the index of the list aside, so that neither the load of a long catalogue nor
    // its first search holds the event loop: the items' fields are copied out between turns
    // of the loop and the index is made from them on a worker; of() then finds it. A call
    // for a list already being made waits for that one.
    static QCoro::Task<> prepare(QList<PosItem> items);
    // Lets go of the index of a list no longer searched, and of the index's copy of it.
    static void forget(const QList<PosItem> &items);
    static void resetForTest();

private:
    CatalogIndex() = default;
    void _add(const QString &text);
    void _finish();
    static std::shared_ptr<const CatalogIndex> _made(const std::vector<ItemKeys::Fields> &fields);
    static void _hold(const QList<PosItem> &items, std::shared_ptr<const CatalogIndex> index);
    static std::shared_ptr<const CatalogIndex> _held(const QList<PosItem> &items);
    QByteArrayView _textOf(qsizetype item) const;

    QByteArray text_;
    // Where each item's text begins; one more entry marks the end.
    std::vector<qsizetype> starts_;
};
