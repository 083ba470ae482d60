#include "ui/CatalogModel.h"

#include <QMouseEvent>

CatalogModel::CatalogModel(QObject *parent) : QAbstractListModel(parent) {}

CatalogModel::~CatalogModel() { unlistenAll(); }

void CatalogModel::unlistenAll()
{
    for (const PosItemVmPtr &vm : std::as_const(vms_))
        vm->unlisten(this);
}

void CatalogModel::setVms(QList<PosItemVmPtr> vms)
{
    beginResetModel();
    unlistenAll();
    vms_ = std::move(vms);
    for (const PosItemVmPtr &vm : std::as_const(vms_))
        vm->listen(this);
    endResetModel();
}

QModelIndex CatalogModel::indexOfMid(qint64 mid) const
{
    for (qsizetype row = 0; row < vms_.size(); ++row)
        if (vms_[row]->mid() == mid)
            return index(int(row));
    return {};
}

int CatalogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(vms_.size()); }

QVariant CatalogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= vms_.size())
        return {};
    const PosItemVm &vm = *vms_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return vm.name();
    case KeyRole:
        return tileKey(vm.mid());
    default:
        return {};
    }
}

// Changes are few (a picture, a badge), so the row is found by a scan
// rather than an index kept for every list.
void CatalogModel::vmChanged(const PosItemVm &vm)
{
    for (qsizetype row = 0; row < vms_.size(); ++row)
        if (vms_[row].get() == &vm) {
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at);
            return;
        }
}

PosItemVmPtr CatalogModel::tappedAt(const QEvent *event, const QModelIndex &index, const QRect &target) const
{
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid() || index.row() >= vms_.size())
        return nullptr;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !target.contains(mouse->position().toPoint()))
        return nullptr;
    return vms_[index.row()];
}
