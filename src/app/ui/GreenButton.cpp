/*
 * Presets a blue button with green and white roles, leaving the height to the caller.
 */
#include "ui/GreenButton.h"

#include "ui_kit/C.h"

GreenButton::GreenButton(const QString &label, const QString &id, qreal height, QWidget *parent)
    : BlueButton(label, id, Look{.height = height, .fontSize = 14, .side = 16, .fill = &C::finishGreen, .ink = &C::white},
                 parent)
{
}
