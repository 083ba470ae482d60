/*
 * Drains a layout from the front until takeAt(0) returns null.
 */
#include "ui/EmptyLayout.h"

#include <QLayout>
#include <QWidget>

void emptyLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            emptyLayout(inner);
        // A widget's item does not own the widget, hence the separate delete; a nested layout is
        // its own item and goes here.
        delete item;
    }
}

void emptyLayoutLater(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *gone = item->widget()) {
            // Deletion waits for the event loop; until then the widget would still be seen.
            gone->hide();
            gone->deleteLater();
        }
        delete item;
    }
}
