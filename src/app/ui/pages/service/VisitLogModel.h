#pragma once

#include "net/VisitRow.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the customer visit log, queued visits first, as the view shows
// them. A row's stable keys name the parts a user can see or tap, by the
// row's position in the whole log.
class VisitLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeysRole = Qt::UserRole + 1 };

    explicit VisitLogModel(QObject *parent = nullptr);

    void setRows(QList<VisitRow> rows);
    const VisitRow &rowAt(int row) const { return rows_.at(row); }

    static bool isPending(const VisitRow &row);
    static bool hasNote(const VisitRow &row);
    static bool hasLocation(const VisitRow &row);
    // "vis.pending." and "vis.loc." with the position, for the parts the row shows.
    static QStringList keysOf(const VisitRow &row, int position);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<VisitRow> rows_;
};
