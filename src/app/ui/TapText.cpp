/*
 * Makes a text tappable by watching mouse releases, with a cursor that shows whether a tap would
 * work.
 */
#include "ui/TapText.h"

#include <QEvent>
#include <QMouseEvent>

TapText::TapText(const QString &text, const Look &look, const QString &id, QWidget *parent) : IcText(text, look, parent)
{
    setObjectName(id);
    setCursor(Qt::PointingHandCursor);
}

void TapText::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the text cancels the tap. The base handler still runs after the signal, so
    // a slot must not delete this widget directly.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit tapped();
    IcText::mouseReleaseEvent(event);
}

void TapText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    IcText::changeEvent(event);
}
