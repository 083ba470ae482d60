#pragma once

#include "ui/PosItemVm.h"

#include <QList>
#include <functional>
#include <memory>
#include <vector>

// The view models of a list of items, each made the first time its row is asked for: a catalogue
// of a hundred thousand items makes the views of the rows shown, not one per item. Copies share
// the views made, so a badge set through one is painted through another.
class ItemVms {
public:
    // The view of one item at its row.
    using Make = std::function<PosItemVmPtr(const PosItem &item, qsizetype row)>;

    ItemVms() = default;
    // Views made already.
    ItemVms(const QList<PosItemVmPtr> &made);
    ItemVms(QList<PosItem> items, Make make);

    qsizetype size() const { return d_ ? d_->items.size() : 0; }
    bool isEmpty() const { return size() == 0; }
    const PosItemVmPtr &operator[](qsizetype row) const;
    // Read through at(): the list is shared with the catalogue, which a write access would copy whole.
    const PosItem &itemAt(qsizetype row) const { return d_->items.at(row); }
    // The view of a row if it was made, else null.
    const PosItemVmPtr &madeAt(qsizetype row) const;
    bool sameAs(const ItemVms &other) const { return d_ == other.d_; }
    // The list that shows the views: it listens to those made already and to every one made later.
    void listenWith(PosItemVm::Listener *listener) const;
    void unlisten(const PosItemVm::Listener *listener) const;

private:
    struct Shared {
        // The views' list may be the last holder of a catalogue a refresh replaced.
        ~Shared();
        QList<PosItem> items;
        Make make;
        std::vector<PosItemVmPtr> made;
        PosItemVm::Listener *listener = nullptr;
    };
    std::shared_ptr<Shared> d_;
};
