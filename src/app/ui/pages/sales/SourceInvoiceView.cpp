/*
 * Connects the invoice model with its card delegate and turns a tap or a key into picked() with
 * the invoice's iid. Hit tests and rectOf() use the delegate's own layout(), so they agree with
 * the card as painted.
 */
#include "ui/pages/sales/SourceInvoiceView.h"

#include "ui/CardListView.h"
#include "ui/pages/sales/SourceInvoiceDelegate.h"
#include "ui/pages/sales/SourceInvoiceModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

SourceInvoiceView::SourceInvoiceView(QWidget *parent) : QListView(parent), model_(new SourceInvoiceModel(this))
{
    setObjectName(QStringLiteral("src.list"));
    setModel(model_);
    setItemDelegate(new SourceInvoiceDelegate(this));
    // Every card has the same two lines, so one card's height serves them all.
    card_list::setUp(this);
}

QRect SourceInvoiceView::rectOf(const QString &key) const
{
    const QString prefix = QStringLiteral("src.row.");
    bool ok = false;
    // "src.row.42" gives iid 42; another prefix or a tail that is no number leaves ok false and
    // the result empty.
    const qint64 iid = key.startsWith(prefix) ? key.mid(prefix.size()).toLongLong(&ok) : 0;
    const int row = ok ? model_->rowOf(iid) : -1;
    if (row < 0)
        return {};
    const QModelIndex index = model_->index(row);
    const QRect card = SourceInvoiceDelegate::layout(model_->invoice(row), visualRect(index), layoutDirection()).card;
    // A card scrolled partly out of view is cut to its visible part.
    return card.intersected(viewport()->rect());
}

void SourceInvoiceView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const SourceInvoiceRow &row = model_->invoice(index.row());
    // The row is higher than its card, so a release in the gap between two cards picks nothing.
    if (SourceInvoiceDelegate::layout(row, visualRect(index), layoutDirection()).card.contains(event->position().toPoint()))
        emit picked(row.iid());
}

void SourceInvoiceView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Other keys, or no current card, go to QListView, which keeps the arrow keys working.
    if (!opens || !index.isValid()) {
        QListView::keyPressEvent(event);
        return;
    }
    emit picked(model_->invoice(index.row()).iid());
}
