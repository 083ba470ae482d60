/*
 * Holds the rows of the list and serves their text for display and accessibility, replacing them
 * all in one model reset.
 */
#include "ui/pages/shell/NetLogModel.h"

void NetLogModel::setRows(QList<NetLogRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The list is flat, so a valid parent has no children.
int NetLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant NetLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return rows_[index.row()].text;
    return {};
}
