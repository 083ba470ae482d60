#pragma once

#include "data/ItemMatcher.h"

#include <QCoro/QCoroTask>
#include "net/PosItem.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

// The search texts of a whole item list in one buffer, so that a search per
// keystroke is one scan of contiguous text instead of one lookup per item.
class CatalogIndex {
public:
    explicit CatalogIndex(const QList<PosItem> &items);

    // The positions, in list order, of the items whose search text holds every word.
    QList<qsizetype> find(const ItemMatcher &matcher) const;

    // The index of this very list (the same shared array); made on first use.
    static std::shared_ptr<const CatalogIndex> of(const QList<PosItem> &items);
    // Makes the index of the list with turns of the event loop between slices, so that
    // the first search of a long catalogue does not hold the loop; of() then finds it.
    static QCoro::Task<> prepare(QList<PosItem> items);
    static void resetForTest();

private:
    CatalogIndex() = default;
    void _add(const PosItem &item);
    void _finish();
    static void _hold(const QList<PosItem> &items, std::shared_ptr<const CatalogIndex> index);
    static std::shared_ptr<const CatalogIndex> _held(const QList<PosItem> &items);
    QStringView _textOf(qsizetype item) const;

    QString text_;
    // Where each item's text begins; one more entry marks the end.
    std::vector<qsizetype> starts_;
};
