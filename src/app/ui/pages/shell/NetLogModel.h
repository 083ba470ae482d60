/*
 * A flat list model whose data gives only the text, while a delegate that also needs a row's kind
 * and failure flag takes the whole row from row().
 */
#pragma once

#include "ui/pages/shell/NetLogState.h"

#include <QAbstractListModel>

// The rows of the net log page's list.
class NetLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<NetLogRow> rows);
    const QList<NetLogRow> &rows() const { return rows_; }
    // The index is not checked against the size here, so compare it with rowCount first.
    const NetLogRow &row(int index) const { return rows_[index]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<NetLogRow> rows_;
};
