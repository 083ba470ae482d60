/*
 * Turns off a list view's own frame, selection, editing, focus and background. The uniform sizes
 * let the view measure one row for all, so a delegate must give every row the same height.
 */
#include "ui/ListViewLook.h"

#include <QListView>

void listViewLook(QListView *view)
{
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFocusPolicy(Qt::NoFocus);
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
}
