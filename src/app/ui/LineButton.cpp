/*
 * Gives KitButton an outlined face 46 high that takes the width its layout offers, with a faded
 * border and label when disabled.
 */
#include "ui/LineButton.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

namespace {

constexpr qreal borderWidth = 1.2;

QColor faded(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

}

LineButton::LineButton(const QString &label, const QString &id, QWidget *parent) : KitButton(label, id, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSizeF LineButton::naturalSize() const
{
    return {labelPainter(C::accent()).naturalSize().width() + 2 * sidePadding(), 46};
}

KitButton::Face LineButton::face(const QRectF &box) const
{
    Face f;
    const qreal half = borderWidth / 2;
    // The stroke is centred on the path, so half of it, 0.6, is taken off each side to keep the
    // border inside the box.
    f.shape = CardShape{12}.path(box.adjusted(half, half, -half, -half));
    f.borderWidth = borderWidth;
    // Disabled: the usual outlined look, border and label in faded ink.
    f.border = isEnabled() ? C::lineStrong() : faded(C::ink(), 0.12f);
    f.content = isEnabled() ? C::accent() : faded(C::ink(), 0.38f);
    f.ring = C::accent();
    return f;
}

TextStyle LineButton::labelStyle(const QColor &content) const { return T::semi(content, 13.5); }
