#pragma once

#include "ui/ItemVms.h"

#include <QAbstractListModel>
#include <QList>

class QEvent;

// The catalogue items a grid or a list shows, one view model per row, made when the row is first
// read. A view model that changes (its picture arrived, its badge changed) repaints its row only.
class CatalogModel : public QAbstractListModel, private PosItemVm::Listener {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit CatalogModel(QObject *parent = nullptr);
    ~CatalogModel() override;

    // A new list of items always comes with new view models.
    void setVms(ItemVms vms);
    const ItemVms &vms() const { return vms_; }
    const PosItemVmPtr &vmAt(int row) const { return vms_[row]; }
    QModelIndex indexOfMid(qint64 mid) const;
    // The item of a left-button release inside the target, else null: a tap as the delegates take it.
    PosItemVmPtr tappedAt(const QEvent *event, const QModelIndex &index, const QRect &target) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    static QString tileKey(qint64 mid) { return QStringLiteral("pos.tile.") + QString::number(mid); }
    static QString addKey(qint64 mid) { return QStringLiteral("pos.add.") + QString::number(mid); }

private:
    void vmChanged(const PosItemVm &vm) override;
    void unlistenAll();

    ItemVms vms_;
};
