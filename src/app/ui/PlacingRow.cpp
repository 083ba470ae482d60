/*
 * Runs the subclass's place() on resizes, layout requests and direction changes, the last two
 * after telling the parent layout to ask for the size again.
 */
#include "ui/PlacingRow.h"

#include <QEvent>

void PlacingRow::resizeEvent(QResizeEvent *event)
{
    place();
    QWidget::resizeEvent(event);
}

bool PlacingRow::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}
