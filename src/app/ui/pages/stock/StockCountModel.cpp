/*
 * Turns a complete new list of rows into remove, insert and repaint signals, so a view hears what
 * changed. show tries the simple cases first: the same ids in the same order need only a repaint,
 * and an empty model is filled by a reset. Otherwise gone rows leave, new rows enter and the rest
 * is repainted, with a reset if kept lines changed places. The two hashes lead from line id and
 * item id to the row and are rebuilt whenever the set of rows changes.
 */
#include "ui/pages/stock/StockCountModel.h"

#include <QSet>

namespace {

bool sameShown(const CountRowShown &a, const CountRowShown &b)
{
    // The line id is left out, as repaintChanged runs only once both lists hold the same ids in
    // the same order.
    return a.qtyText == b.qtyText && a.line.qty == b.line.qty && a.line.balance == b.line.balance &&
           a.line.balanceLive == b.line.balanceLive && a.line.name == b.line.name && a.line.num == b.line.num &&
           a.line.code == b.line.code;
}

}

void StockCountModel::show(const QList<CountRowShown> &rows)
{
    // A refresh after a figure or a balance keeps every line where it was; a count opening fills an empty list.
    if (sameLines(rows)) {
        repaintChanged(rows);
        return;
    }
    if (rows_.isEmpty()) {
        beginResetModel();
        rows_ = rows;
        reindex();
        endResetModel();
        return;
    }
    removeGone(rows);
    if (!insertNew(rows)) {
        beginResetModel();
        rows_ = rows;
        reindex();
        endResetModel();
        return;
    }
    repaintChanged(rows);
}

bool StockCountModel::sameLines(const QList<CountRowShown> &rows) const
{
    if (rows.size() != rows_.size())
        return false;
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[i].line.id != rows_[i].line.id)
            return false;
    return true;
}

void StockCountModel::removeGone(const QList<CountRowShown> &rows)
{
    QSet<qint64> kept;
    kept.reserve(rows.size());
    for (const CountRowShown &row : rows)
        kept.insert(row.line.id);
    // From the end, a run of gone rows at a time: an apply that clears the count is one removal.
    for (int last = int(rows_.size()) - 1; last >= 0;) {
        if (kept.contains(rows_[last].line.id)) {
            --last;
            continue;
        }
        // With ids 1 2 3 4 at rows 0 to 3 and only 1 and 4 kept, last stops at row 2, first walks
        // down to row 1, and both go in one removal.
        int first = last;
        while (first > 0 && !kept.contains(rows_[first - 1].line.id))
            --first;
        beginRemoveRows({}, first, last);
        rows_.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
    reindex();
}

bool StockCountModel::insertNew(const QList<CountRowShown> &rows)
{
    int at = 0;
    for (int i = 0; i < int(rows.size());) {
        if (at < rows_.size() && rows_[at].line.id == rows[i].line.id) {
            ++at;
            ++i;
            continue;
        }
        // Only the keys of rowOfLine_ count here, since its row numbers go stale as rows are
        // inserted. A known id that is not at the current place means the kept lines changed
        // order.
        if (rowOfLine_.contains(rows[i].line.id))
            return false;
        int end = i;
        while (end < rows.size() && !rowOfLine_.contains(rows[end].line.id))
            ++end;
        // The last row is inclusive: two new lines at row 1 give rows 1 to 2.
        beginInsertRows({}, at, at + end - i - 1);
        rows_.insert(at, end - i, CountRowShown{});
        for (int k = i; k < end; ++k)
            rows_[at + k - i] = rows[k];
        endInsertRows();
        at += end - i;
        i = end;
    }
    reindex();
    return rows_.size() == rows.size();
}

void StockCountModel::repaintChanged(const QList<CountRowShown> &rows)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (sameShown(rows_[i], rows[i]))
            continue;
        rows_[i] = rows[i];
        if (first < 0)
            first = i;
        last = i;
    }
    // One signal spans the first to the last changed row, so unchanged rows between them are
    // covered too.
    if (first >= 0)
        emit dataChanged(index(first), index(last));
}

void StockCountModel::reindex()
{
    rowOfLine_.clear();
    rowOfItem_.clear();
    for (int i = 0; i < int(rows_.size()); ++i) {
        rowOfLine_.insert(rows_[i].line.id, i);
        rowOfItem_.insert(rows_[i].line.mid, i);
    }
}

int StockCountModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant StockCountModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const CountRowShown &row = rows_[index.row()];
    if (role == Qt::EditRole || role == Qt::DisplayRole)
        return row.qtyText;
    if (role == Qt::UserRole)
        return row.line.id;
    return {};
}

Qt::ItemFlags StockCountModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}
