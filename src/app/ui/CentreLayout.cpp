/*
 * A layout for a single item that caps the item's width by a rule and centres it. Placing and
 * height-for-width use the same capped width, so the height asked for matches the width given.
 * Adding a second item replaces the first.
 */
#include "ui/CentreLayout.h"

#include <QWidget>

CentreLayout::CentreLayout(WidthRule rule, QWidget *parent) : QLayout(parent), rule_(std::move(rule))
{
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout item only; the widget belongs to its parent widget.
CentreLayout::~CentreLayout() { delete takeAt(0); }

void CentreLayout::setWidget(QWidget *widget)
{
    delete takeAt(0);
    // addWidget wraps the widget in an item and hands it to addItem below.
    if (widget)
        addWidget(widget);
}

void CentreLayout::addItem(QLayoutItem *item)
{
    delete takeAt(0);
    item_ = item;
}

QLayoutItem *CentreLayout::itemAt(int index) const { return index == 0 ? item_ : nullptr; }

QLayoutItem *CentreLayout::takeAt(int index)
{
    if (index != 0 || !item_)
        return nullptr;
    QLayoutItem *item = item_;
    item_ = nullptr;
    return item;
}

QSize CentreLayout::sizeHint() const { return item_ ? item_->sizeHint() : QSize(); }

// A minimum width of 0 lets the window become narrower than the widget would ask for.
QSize CentreLayout::minimumSize() const { return item_ ? QSize(0, item_->minimumSize().height()) : QSize(); }

QRect CentreLayout::placed(const QRect &available) const
{
    // With 1000 available and a rule giving 600, the widget starts 200 in. A rule giving 1200 is
    // cut to 1000 with no offset.
    const int width = std::min(available.width(), rule_(available.width()));
    return {available.x() + (available.width() - width) / 2, available.y(), width, available.height()};
}

void CentreLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (item_)
        item_->setGeometry(placed(rect));
}

bool CentreLayout::hasHeightForWidth() const { return item_ && item_->hasHeightForWidth(); }

int CentreLayout::heightForWidth(int width) const
{
    return item_ ? item_->heightForWidth(std::min(width, rule_(width))) : -1;
}
