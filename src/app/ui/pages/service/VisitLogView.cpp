/*
 * Makes a list as tall as the sum of its entries' heights, so that it needs no scrolling of its
 * own. A model reset or a change of width starts the measuring over; measureNext then adds one
 * batch of heights and rearms a zero timer until all rows are counted. measured_ and height_ carry
 * the running sum between turns and must be cleared together.
 */
#include "ui/pages/service/VisitLogView.h"

#include "ui/pages/service/VisitLogDelegate.h"
#include "ui/pages/service/VisitLogModel.h"
#include "ui_kit/QelTheme.h"

#include <QResizeEvent>

VisitLogView::VisitLogView(QWidget *parent)
    : QListView(parent), model_(new VisitLogModel(this)), delegate_(new VisitLogDelegate(this))
{
    setObjectName(QStringLiteral("vis.entries"));
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    setBatchSize(layoutBatch);
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette look = palette();
    look.setColor(QPalette::Base, Qt::transparent);
    setPalette(look);
    measuring_.setSingleShot(true);
    measuring_.setInterval(0);
    connect(&measuring_, &QTimer::timeout, this, &VisitLogView::measureNext);
    connect(model_, &QAbstractItemModel::modelReset, this, &VisitLogView::fitHeight);
    QelTheme::follow(this, [this] { viewport()->update(); });
    fitHeight();
}

QRect VisitLogView::entryRect(int row) const { return visualRect(model_->index(row, 0)); }

void VisitLogView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // setFixedHeight also causes resize events. Only a new width may start the measuring over, or
    // a growing log would throw its sum away after a batch.
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void VisitLogView::fitHeight()
{
    measured_ = 0;
    height_ = 0;
    measureNext();
}

void VisitLogView::measureNext()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // With 250 rows and a batch of 100, end is 100, then 200, then 250. An empty log gives 0 and a
    // height of 0.
    const int end = std::min(model_->rowCount(), measured_ + layoutBatch);
    for (; measured_ < end; ++measured_)
        height_ += delegate_->sizeHint(option, model_->index(measured_, 0)).height();
    setFixedHeight(height_);
    if (fitted())
        measuring_.stop();
    else
        measuring_.start();
}
