/*
 * Shows the queue as painted cards and turns mouse positions into button presses. Hover, click and
 * rectOf all go through layoutAt, which computes the same layout from the row's card, its visual
 * rectangle and the layout direction, so they agree on where a button stands. The buttons are
 * areas of the painting, not widgets, so the view sets the cursor and finds the pressed button
 * itself.
 */
#include "ui/pages/shell/PendingOpsView.h"

#include "core/L.h"
#include "ui/pages/shell/PendingOpsModel.h"
#include "ui_kit/QelTheme.h"

#include <QMouseEvent>

PendingOpsView::PendingOpsView(QWidget *parent) : QListView(parent), model_(new PendingOpsModel(this))
{
    setObjectName(QStringLiteral("pend.list"));
    setModel(model_);
    setItemDelegate(new PendingCardDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards differ in height, each measured from its texts: a long queue is laid
    // out a batch per turn of the event loop, the first cards shown at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(layoutBatch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a mouse button is held, and the cursor would
    // not change on hover.
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QelTheme::follow(this, [this] { viewport()->update(); });
    // Texts are read at each paint; their heights change with the language.
    connect(L::changed(), &LangNotifier::changed, this, [this] { scheduleDelayedItemsLayout(); });
}

PendingCardDelegate::Layout PendingOpsView::layoutAt(const QModelIndex &index) const
{
    return PendingCardDelegate::layout(model_->card(index.row()), visualRect(index), layoutDirection());
}

PendingCard PendingOpsView::cardOf(qint64 id) const
{
    // An id that is not in the queue gives a default card, so a caller can't tell it from a shown
    // one by a null.
    const int row = model_->rowOf(id);
    return row < 0 ? PendingCard{} : model_->card(row);
}

QRect PendingOpsView::rectOf(const QString &key) const
{
    // "pend.del.42" splits into three parts: the last gives id 42 and the middle one picks the
    // delete button. "pend.42" has no middle part and means the whole card.
    const QStringList parts = key.split(u'.');
    if (parts.size() < 2 || parts.first() != u"pend")
        return {};
    bool ok = false;
    const qint64 id = parts.last().toLongLong(&ok);
    const int row = ok ? model_->rowOf(id) : -1;
    if (row < 0)
        return {};
    const PendingCardDelegate::Layout laid = layoutAt(model_->index(row));
    const QString part = parts.size() == 3 ? parts[1] : QString();
    // Stays empty for an unknown part, and for the reason of a card whose note is Pending, since
    // that line then tells a state and not a reason.
    QRect rect;
    if (part.isEmpty())
        rect = laid.card;
    else if (part == u"fixtax")
        rect = laid.taxFix;
    else if (part == u"again")
        rect = laid.sendAgain;
    else if (part == u"post")
        rect = laid.post;
    else if (part == u"del")
        rect = laid.del;
    else if (part == u"reason" && model_->card(row).note != PendingCard::Note::Pending)
        rect = laid.note;
    // Cuts off what is scrolled out of sight: a half visible button gives its visible half, and
    // one wholly outside gives an empty rectangle.
    return rect.intersected(viewport()->rect());
}

void PendingOpsView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool onButton = index.isValid()
        && layoutAt(index).buttonAt(event->position().toPoint()) != PendingCardDelegate::Button::None;
    viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void PendingOpsView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const PendingCardDelegate::Button button = layoutAt(index).buttonAt(event->position().toPoint());
    // Emitted last, with the id and not the index: a slot may start work that resets the model,
    // and the index would not survive that.
    if (button != PendingCardDelegate::Button::None)
        emit buttonPressed(button, model_->operation(index.row()).id);
}
