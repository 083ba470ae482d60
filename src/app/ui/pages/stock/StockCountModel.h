#pragma once

#include "data/CountLine.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// A counted line as the list shows it: the stored line and what its quantity field holds.
struct CountRowShown {
    CountLine line;
    QString qtyText;
};

// The lines of the stock count, one row per line, kept as they were last shown
// so a paint between a change and the page's refresh reads a consistent list.
class StockCountModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Takes the lines as they stand now: the rows of lines gone are removed, new
    // ones inserted and the rest repainted, so an editor open on a kept line stays.
    void show(const QList<CountRowShown> &rows);
    const CountRowShown &rowAt(int row) const { return rows_[row]; }
    // The row of the line, or -1.
    int rowOf(qint64 lineId) const { return rowOfLine_.value(lineId, -1); }
    // The row of the item's line, or -1.
    int rowOfItem(qint64 mid) const { return rowOfItem_.value(mid, -1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The same lines in the same order.
    bool sameLines(const QList<CountRowShown> &rows) const;
    void removeGone(const QList<CountRowShown> &rows);
    // False when kept lines changed their order: the caller resets instead.
    bool insertNew(const QList<CountRowShown> &rows);
    void repaintChanged(const QList<CountRowShown> &rows);
    void reindex();

    QList<CountRowShown> rows_;
    QHash<qint64, int> rowOfLine_;
    QHash<qint64, int> rowOfItem_;
};
