/*
 * Supplies the size, colours and label font that KitButton asks for, with the selected flag
 * deciding between two looks. Setting the flag only repaints; what a press does is left to whoever
 * owns the button.
 */
#include "ui/ModeButton.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

namespace {

constexpr qreal fontSize = 13.5;

}

ModeButton::ModeButton(const QString &label, const QString &id, QWidget *parent) : KitButton(label, id, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ModeButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSizeF ModeButton::naturalSize() const
{
    return {labelPainter(C::accent()).naturalSize().width() + 2 * sidePadding(), 44};
}

KitButton::Face ModeButton::face(const QRectF &box) const
{
    Face f;
    const qreal border = selected_ ? 2 : 1;
    // A stroke lies half on each side of its path, so the shape is drawn in by half the border: 1
    // for the selected border of 2, 0.5 for the other. The outer edge then meets the box instead
    // of being cut.
    f.shape = CardShape{12}.path(box.adjusted(border / 2, border / 2, -border / 2, -border / 2));
    f.borderWidth = border;
    f.fill = selected_ ? C::accent() : C::accentSoft();
    f.border = selected_ ? C::white() : C::line();
    f.content = selected_ ? C::onAccent() : C::accent();
    f.ring = C::accentDeep();
    return f;
}

TextStyle ModeButton::labelStyle(const QColor &content) const
{
    return selected_ ? T::bold(fontSize, content) : T::reg(fontSize, content);
}
