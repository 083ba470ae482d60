/*
 * Turns KitButton into a checkable square: the checked state chooses the fill, border and check,
 * and the base class does the drawing. The label is empty, so paintContent draws nothing but the
 * check.
 */
#include "ui/Tick.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

Tick::Tick(bool ticked, const QString &id, QWidget *parent) : KitButton(QString(), id, parent)
{
    setCheckable(true);
    setChecked(ticked);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

KitButton::Face Tick::face(const QRectF &box) const
{
    Face f;
    // The inset of 1 leaves room for the border, half of whose 1.5 width falls outside the path.
    f.shape = CardShape{6}.path(box.adjusted(1, 1, -1, -1));
    f.fill = isChecked() ? C::accent() : C::coat();
    f.border = isChecked() ? C::accent() : C::lineStrong();
    f.borderWidth = 1.5;
    f.content = C::onAccent();
    f.ring = C::accentDeep();
    f.opacity = isEnabled() ? 1 : 0.6;
    return f;
}

TextStyle Tick::labelStyle(const QColor &content) const { return T::reg(13, content); }

void Tick::paintContent(QPainter &painter, const QRectF &box, const QColor &content) const
{
    // The icon is 17.6 high in the box of 22. Its colour is the content set in face, chosen to
    // show on the accent fill.
    if (isChecked())
        paintIcon(painter, box, Sym::check, side * 0.8, content);
}
