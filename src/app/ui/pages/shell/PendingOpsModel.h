#pragma once

#include "data/PendingOp.h"
#include "ui/pages/shell/PendingCard.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// The queue as the pending operations page shows it, one row per operation.
class PendingOpsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // `savedUnposted`: the operations of vouchers the server saved and did not post.
    void setOperations(QList<PendingOp> operations, QSet<qint64> savedUnposted = {});
    const PendingOp &operation(int row) const { return operations_[row]; }
    // The card in the current language, made afresh so a language change shows at the next paint.
    PendingCard card(int row) const
    {
        return PendingCard::of(operations_[row], savedUnposted_.contains(operations_[row].id));
    }
    // The row of the operation, or -1.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<PendingOp> operations_;
    QSet<qint64> savedUnposted_;
};
