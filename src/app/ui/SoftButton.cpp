/*
 * Supplies KitButton with the colours, shape and measures of a tinted button, all taken from a
 * Look fixed at construction. One colour serves for both the content and the ring.
 */
#include "ui/SoftButton.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

#include <algorithm>

SoftButton::SoftButton(const QString &label, const QString &id, QWidget *parent) : SoftButton(label, id, Look{}, parent) {}

SoftButton::SoftButton(const QString &label, const QString &id, const Look &look, QWidget *parent)
    : KitButton(label, id, parent), look_(look)
{
    // A given width must not be stretched by a layout; without one the button may grow or shrink
    // sideways.
    setSizePolicy(look.width ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    showIconAlone(look.icon, iconSize());
}

// A font of 13.5 gives about 19.6; 10 would give 14.5 and is raised to 16, 17 would give 24.65 and
// is cut to 24.
qreal SoftButton::iconSize() const { return std::clamp(look_.fontSize * 1.45, 16.0, 24.0); }

QColor SoftButton::content() const { return look_.danger ? C::danger() : C::accent(); }

QSizeF SoftButton::naturalSize() const
{
    if (look_.width)
        return {*look_.width, look_.height};
    // Only reached without a fixed width, so the padding is the look's side: the default 12 adds
    // 24.
    return {contentWidth() + 2 * sidePadding(), look_.height};
}

KitButton::Face SoftButton::face(const QRectF &box) const
{
    Face f;
    f.shape = CardShape{10}.path(box);
    f.fill = look_.danger ? C::dangerSoft() : C::accentSoft();
    f.content = content();
    f.ring = content();
    return f;
}

TextStyle SoftButton::labelStyle(const QColor &content) const { return T::semi(content, look_.fontSize); }
