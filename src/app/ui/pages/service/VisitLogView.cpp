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
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette look = palette();
    look.setColor(QPalette::Base, Qt::transparent);
    setPalette(look);
    connect(model_, &QAbstractItemModel::modelReset, this, &VisitLogView::fitHeight);
    QelTheme::follow(this, [this] { viewport()->update(); });
    fitHeight();
}

QRect VisitLogView::entryRect(int row) const { return visualRect(model_->index(row, 0)); }

void VisitLogView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void VisitLogView::fitHeight()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int height = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        height += delegate_->sizeHint(option, model_->index(row, 0)).height();
    setFixedHeight(height);
}
