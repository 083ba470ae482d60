/*
 * Keeps the loaded transfers with their store names, replaces both in one model reset, and answers
 * the view's roles from a card built for the requested row.
 */
#include "ui/pages/stock/TransferListModel.h"

void TransferListModel::setRows(QList<TransferRow> rows, QHash<qint64, QString> stores)
{
    beginResetModel();
    rows_ = std::move(rows);
    stores_ = std::move(stores);
    endResetModel();
}

int TransferListModel::rowOf(qint64 rid) const
{
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_[row].rid() == rid)
            return row;
    return -1;
}

// The list is flat: a valid parent is itself a row and has no children.
int TransferListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant TransferListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, which the upper bound test alone would let through to rows_.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::UserRole)
        return rows_[index.row()].rid();
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != TransferListCard::role)
        return {};
    const TransferListCard shown = card(index.row());
    if (role == TransferListCard::role)
        return QVariant::fromValue(shown);
    return shown.title + QStringLiteral(" · ") + shown.chip;
}
