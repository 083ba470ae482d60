#pragma once

#include "net/TransferRow.h"
#include "ui/pages/stock/TransferListCard.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The transfers of the current tab as the list shows them, one row per transfer.
class TransferListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<TransferRow> rows, QHash<qint64, QString> stores);
    const TransferRow &transfer(int row) const { return rows_[row]; }
    // The card in the current language, made afresh so a language change shows at the next paint.
    TransferListCard card(int row) const { return TransferListCard::of(rows_[row], stores_); }
    // The row of the transfer, or -1.
    int rowOf(qint64 rid) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TransferRow> rows_;
    QHash<qint64, QString> stores_;
};
