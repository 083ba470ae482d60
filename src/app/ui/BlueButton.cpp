#include "ui/BlueButton.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

BlueButton::BlueButton(const QString &label, const QString &id, QWidget *parent) : BlueButton(label, id, Look{}, parent) {}

BlueButton::BlueButton(const QString &label, const QString &id, const Look &look, QWidget *parent)
    : KitButton(label, id, parent), look_(look)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor BlueButton::ink() const { return look_.ink ? look_.ink() : C::onAccent(); }

QSizeF BlueButton::naturalSize() const
{
    return {labelPainter(ink()).naturalSize().width() + 2 * look_.side, look_.height};
}

KitButton::Face BlueButton::face(const QRectF &box) const
{
    Face f;
    f.shape = CardShape{10}.path(box);
    f.fill = look_.fill ? look_.fill() : C::accent();
    f.content = ink();
    f.ring = C::accentDeep();
    f.opacity = isEnabled() ? 1 : 0.6;
    return f;
}

TextStyle BlueButton::labelStyle(const QColor &content) const { return T::bold(look_.fontSize, content); }
