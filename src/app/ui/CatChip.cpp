/*
 * Supplies the colours, shape and label style of a pill button from one selected flag. Changing
 * the flag schedules a repaint, and the face and label style are worked out from the flag whenever
 * they are asked for.
 */
#include "ui/CatChip.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

namespace {

constexpr qreal chipHeight = 34;

}

CatChip::CatChip(const QString &label, bool selected, const QString &id, QWidget *parent)
    : PillButton(label, id, chipHeight, parent), selected_(selected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CatChip::setSelected(bool selected)
{
    // Setting the same value again costs no repaint, so callers may set every chip in a loop.
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

KitButton::Face CatChip::face(const QRectF &box) const
{
    Face f;
    f.shape = CardShape{chipHeight / 2}.path(box);
    f.fill = selected_ ? C::accent() : C::accentSoft();
    f.content = selected_ ? C::onAccent() : C::accent();
    f.ring = C::accent();
    return f;
}

TextStyle CatChip::labelStyle(const QColor &content) const
{
    return selected_ ? T::bold(13, content) : T::semi(content, 13);
}
