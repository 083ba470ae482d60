#include "ui/CardListView.h"

#include "core/L.h"
#include "ui_kit/QelTheme.h"

#include <QListView>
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
    QObject::connect(L::changed(), &LangNotifier::changed, view,
                     [view] { QTimer::singleShot(0, view, [view] { view->doItemsLayout(); }); });
}

}
