/*
 * Sizes a button from its content width plus padding on both sides, at the height given: content
 * 60 wide gives 88 by default.
 */
#include "ui/PillButton.h"

PillButton::PillButton(const QString &label, const QString &id, qreal height, QWidget *parent)
    : KitButton(label, id, parent), height_(height)
{
}

QSizeF PillButton::naturalSize() const { return {contentWidth() + 2 * sidePadding(), height_}; }
