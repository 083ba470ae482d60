/*
 * Keeps items and their views in one shared state, which stays null for an empty list. Views made
 * beforehand fill their slots at once; otherwise operator[] fills a slot through make on first
 * use. The listener is remembered there as well, so views made later get it too.
 */
#include "ui/ItemVms.h"

#include "data/LaterRelease.h"

namespace {

const PosItemVmPtr none;

}

ItemVms::Shared::~Shared() { LaterRelease::items(std::move(items)); }

ItemVms::ItemVms(const QList<PosItemVmPtr> &made)
{
    if (made.isEmpty())
        return;
    d_ = std::make_shared<Shared>();
    d_->items.reserve(made.size());
    for (const PosItemVmPtr &vm : made)
        d_->items.append(vm->item());
    d_->made.assign(made.cbegin(), made.cend());
}

ItemVms::ItemVms(QList<PosItem> items, Make make)
{
    if (items.isEmpty())
        return;
    d_ = std::make_shared<Shared>();
    d_->items = std::move(items);
    d_->make = std::move(make);
}

// Needs a non-empty list and a row in range. The slots are sized once, so the reference stays good
// while some copy holds the state.
const PosItemVmPtr &ItemVms::operator[](qsizetype row) const
{
    if (d_->made.empty())
        d_->made.resize(size_t(d_->items.size()));
    PosItemVmPtr &vm = d_->made[size_t(row)];
    if (!vm) {
        vm = d_->make(d_->items.at(row), row);
        if (d_->listener)
            vm->listen(d_->listener);
    }
    return vm;
}

void ItemVms::listenWith(PosItemVm::Listener *listener) const
{
    if (!d_)
        return;
    d_->listener = listener;
    for (const PosItemVmPtr &vm : d_->made)
        if (vm)
            vm->listen(listener);
}

void ItemVms::unlisten(const PosItemVm::Listener *listener) const
{
    if (!d_)
        return;
    if (d_->listener == listener)
        d_->listener = nullptr;
    for (const PosItemVmPtr &vm : d_->made)
        if (vm)
            vm->unlisten(listener);
}

const PosItemVmPtr &ItemVms::madeAt(qsizetype row) const
{
    // A negative row turns into a huge size_t and so answers none as well.
    return d_ && size_t(row) < d_->made.size() ? d_->made[size_t(row)] : none;
}
