/*
 * Feeds a list view and its delegates from one list of item view models. It listens to that list
 * and turns a view model's change into a dataChanged for its row. Delegates pass their events to
 * tappedAt to learn whether an item was pressed.
 */
#include "ui/CatalogModel.h"

#include <QMouseEvent>

CatalogModel::CatalogModel(QObject *parent) : QAbstractListModel(parent) {}

// A view model may be held elsewhere, for example by a running picture fetch, so the listener is
// withdrawn before this object goes.
CatalogModel::~CatalogModel() { unlistenAll(); }

void CatalogModel::unlistenAll() { vms_.unlisten(this); }

void CatalogModel::setVms(ItemVms vms)
{
    beginResetModel();
    // Must come before the move: afterwards vms_ holds the new list and the old one could no
    // longer be reached.
    unlistenAll();
    vms_ = std::move(vms);
    vms_.listenWith(this);
    endResetModel();
}

QModelIndex CatalogModel::indexOfMid(qint64 mid) const
{
    // The first match in row order wins; an unknown mid gives an invalid index.
    for (qsizetype row = 0; row < vms_.size(); ++row)
        if (vms_.itemAt(row).getMID() == mid)
            return index(int(row));
    return {};
}

// The list is flat, so a valid parent has no children.
int CatalogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(vms_.size()); }

QVariant CatalogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= vms_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return vms_[index.row()]->name();
    case KeyRole:
        return tileKey(vms_.itemAt(index.row()).getMID());
    default:
        return {};
    }
}

// Changes are few (a picture, a badge), so the row is found by a scan
// rather than an index kept for every list.
void CatalogModel::vmChanged(const PosItemVm &vm)
{
    // Matched by address, so a view model outside the current list emits nothing.
    for (qsizetype row = 0; row < vms_.size(); ++row)
        if (vms_.madeAt(row).get() == &vm) {
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at);
            return;
        }
}

PosItemVmPtr CatalogModel::tappedAt(const QEvent *event, const QModelIndex &index, const QRect &target) const
{
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid() || index.row() >= vms_.size())
        return nullptr;
    // The cast holds because the type was checked above.
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !target.contains(mouse->position().toPoint()))
        return nullptr;
    return vms_[index.row()];
}
