/*
 * Serves the queue to the view by row: setOperations swaps the whole list in, and data builds a
 * card on request, so nothing derived is stored between paints.
 */
#include "ui/pages/shell/PendingOpsModel.h"

void PendingOpsModel::setOperations(QList<PendingOp> operations, QSet<qint64> savedUnposted)
{
    beginResetModel();
    operations_ = std::move(operations);
    savedUnposted_ = std::move(savedUnposted);
    endResetModel();
}

int PendingOpsModel::rowOf(qint64 id) const
{
    // Rows follow the order given to setOperations, not the ids, so the search goes through them
    // one by one.
    for (int row = 0; row < operations_.size(); ++row)
        if (operations_[row].id == id)
            return row;
    return -1;
}

int PendingOpsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(operations_.size()); }

QVariant PendingOpsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= operations_.size())
        return {};
    const PendingCard shown = card(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return shown.name + QStringLiteral(" · ") + shown.total;
    // The id outlasts a reset, while a row number may then name another operation.
    if (role == Qt::UserRole)
        return shown.id;
    if (role == PendingCard::role)
        return QVariant::fromValue(shown);
    return {};
}
