/*
 * Shared set-up and painting for list views that show painted cards. The set-up ties the view to
 * look and language changes: a new look only repaints the viewport, while a new language also lays
 * the items out again. The ground painter builds a card up in layers from the style state it is
 * given.
 */
#include "ui/CardListView.h"

#include "core/L.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace card_list {

void setUp(QListView *view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::TabFocus);
    view->setResizeMode(QListView::Adjust);
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMouseTracking(true);
    view->setCursor(Qt::PointingHandCursor);
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
    view->viewport()->setAttribute(Qt::WA_Hover);
    QelTheme::follow(view, [view] { view->viewport()->update(); });
    // The layout waits for the next turn of the event loop, after the other direct handlers of the
    // same language change have run. With the view as context, a pending call is dropped if the
    // view is destroyed.
    QObject::connect(L::changed(), &LangNotifier::changed, view,
                     [view] { QTimer::singleShot(0, view, [view] { view->doItemsLayout(); }); });
}

void paintGround(QPainter &p, const QPainterPath &shape, QStyle::State state)
{
    p.fillPath(shape, C::coat());
    if (state & QStyle::State_MouseOver) {
        QColor hover = C::ink();
        hover.setAlphaF(0.03f);
        p.fillPath(shape, hover);
    }
    p.setPen(QPen(C::line(), 1));
    p.drawPath(shape);
    // Drawn last, because the 2 wide ring has to cover the 1 wide outline on the same path.
    if (state & QStyle::State_HasFocus) {
        p.setPen(QPen(C::accent(), 2));
        p.drawPath(shape);
    }
}

}
