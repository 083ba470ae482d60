/*
 * Holds the log's rows for a list view and answers what a row shows: its name and the keys of its
 * parts. setRows swaps the whole list inside a model reset, which is the signal the view measures
 * itself by.
 */
#include "ui/pages/service/VisitLogModel.h"

VisitLogModel::VisitLogModel(QObject *parent) : QAbstractListModel(parent) {}

void VisitLogModel::setRows(QList<VisitRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The sign of vid alone marks a queued visit: -1 is pending, 0 and above are not.
bool VisitLogModel::isPending(const VisitRow &row) { return row.vid() < 0; }

// Missing text and text of nothing but spaces both count as no note.
bool VisitLogModel::hasNote(const VisitRow &row) { return !row.note().value_or(QString()).trimmed().isEmpty(); }

bool VisitLogModel::hasLocation(const VisitRow &row) { return !row.location().value_or(QString()).trimmed().isEmpty(); }

QStringList VisitLogModel::keysOf(const VisitRow &row, int position)
{
    QStringList keys;
    // A queued row 0 with a location gives vis.pending.0 and vis.loc.0; a row with neither gives
    // an empty list.
    if (isPending(row))
        keys << QStringLiteral("vis.pending.") + QString::number(position);
    if (hasLocation(row))
        keys << QStringLiteral("vis.loc.") + QString::number(position);
    return keys;
}

int VisitLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant VisitLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const VisitRow &row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.js.s(u"Name");
    case KeysRole: return keysOf(row, index.row());
    default: return {};
    }
}
