/*
 * Puts the glass look on the pill base: the height goes to the base constructor, while flatness
 * and font size are read from look_ on demand.
 */
#include "ui/GlassButton.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/F.h"
#include "ui_kit/T.h"

GlassButton::GlassButton(const QString &label, const QString &id, QWidget *parent) : GlassButton(label, id, Look{}, parent) {}

GlassButton::GlassButton(const QString &label, const QString &id, const Look &look, QWidget *parent)
    : PillButton(label, id, look.height, parent), look_(look)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

KitButton::Face GlassButton::face(const QRectF &box) const
{
    Face f;
    // Half the border width is taken off each side so the line stays inside the box. A box 34 high
    // leaves 33, hence a radius of 16.5.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    f.shape = CardShape{inner.height() / 2}.path(inner);
    if (!look_.flat) {
        f.fill = C::onDeepFill();
        f.border = F::glassLine();
        f.borderWidth = 1;
    }
    f.content = C::onDeep();
    f.ring = C::onDeep();
    f.contentOpacity = isEnabled() ? 1 : 0.55;
    return f;
}

TextStyle GlassButton::labelStyle(const QColor &content) const { return T::semi(content, look_.fontSize); }
