/*
 * Shows the model's transfers as painted cards and turns a left click or an opening key into the
 * opened signal. The cards are not widgets, so clicks and test keys are resolved with
 * TransferListDelegate::layout, from the card, the item's visual rectangle and the layout
 * direction.
 */
#include "ui/pages/stock/TransferListView.h"

#include "ui/CardListView.h"
#include "ui/pages/stock/TransferListDelegate.h"
#include "ui/pages/stock/TransferListModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

TransferListView::TransferListView(QWidget *parent) : QListView(parent), model_(new TransferListModel(this))
{
    setObjectName(QStringLiteral("trn.list"));
    setModel(model_);
    setItemDelegate(new TransferListDelegate(this));
    // Every card has the same four lines, so one card's height serves them all.
    card_list::setUp(this);
}

TransferListCard TransferListView::cardOf(qint64 rid) const
{
    const int row = model_->rowOf(rid);
    // An id that is not in the list gives a default card.
    return row < 0 ? TransferListCard{} : model_->card(row);
}

QRect TransferListView::rectOf(const QString &key) const
{
    const QStringList parts = key.split(u'.');
    // "trn.state.42" splits into trn, state and 42; a key of another shape, or with an id that is
    // no number, gives an empty rectangle.
    if (parts.size() != 3 || parts[0] != u"trn")
        return {};
    bool ok = false;
    const qint64 rid = parts[2].toLongLong(&ok);
    const int row = ok ? model_->rowOf(rid) : -1;
    if (row < 0)
        return {};
    const QModelIndex index = model_->index(row);
    const TransferListDelegate::Layout laid =
        TransferListDelegate::layout(model_->card(row), visualRect(index), layoutDirection());
    QRect rect;
    if (parts[1] == u"row")
        rect = laid.card;
    else if (parts[1] == u"state")
        rect = laid.chip;
    // A card partly scrolled out is cut to its visible part. One wholly outside, or an unknown
    // part name, comes out empty.
    return rect.intersected(viewport()->rect());
}

void TransferListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const TransferListDelegate::Layout laid =
        TransferListDelegate::layout(model_->card(index.row()), visualRect(index), layoutDirection());
    // The item can be larger than the card drawn in it; a release outside the card opens nothing.
    if (laid.card.contains(event->position().toPoint()))
        emit opened(model_->transfer(index.row()).rid());
}

void TransferListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Other keys go to the base class, which moves the current card; the opening keys are consumed
    // here.
    if (!opens || !index.isValid()) {
        QListView::keyPressEvent(event);
        return;
    }
    emit opened(model_->transfer(index.row()).rid());
}
