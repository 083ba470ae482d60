/*
 * Gives the base button its accent look and a natural size of the measured label plus side
 * padding, 52 high. The Expanding policy lets a layout widen it beyond that.
 */
#include "ui/PrimaryButton.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

PrimaryButton::PrimaryButton(const QString &label, const QString &id, QWidget *parent) : KitButton(label, id, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSizeF PrimaryButton::naturalSize() const
{
    return {labelPainter(C::onAccent()).naturalSize().width() + 2 * sidePadding(), 52};
}

KitButton::Face PrimaryButton::face(const QRectF &box) const
{
    Face f;
    f.shape = CardShape{14}.path(box);
    f.fill = C::accent();
    f.content = C::onAccent();
    f.ring = C::accentDeep();
    // The disabled state keeps the same colours and differs only in opacity.
    f.opacity = isEnabled() ? 1 : 0.6;
    return f;
}

TextStyle PrimaryButton::labelStyle(const QColor &content) const { return T::bold(16, content); }
