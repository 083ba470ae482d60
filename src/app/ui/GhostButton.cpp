/*
 * Derives the button's colours from one optional role: label, ring and tinted fill follow
 * content(), and without a role the accent pair is used.
 */
#include "ui/GhostButton.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

namespace {

constexpr qreal iconSide = 20;

}

GhostButton::GhostButton(const QString &label, const QString &id, QWidget *parent) : GhostButton(label, id, Look{}, parent) {}

GhostButton::GhostButton(const QString &label, const QString &id, const Look &look, QWidget *parent)
    : KitButton(label, id, parent), look_(look)
{
    setSizePolicy(look.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    showIconAlone(look.icon, iconSide);
}

// The role is called on each use instead of being kept as a colour, so a palette change shows at
// the next paint.
QColor GhostButton::content() const { return look_.color ? look_.color() : C::accent(); }

// Padding counts on both sides: content 60 wide with a padding of 16 gives 92 by 44.
QSizeF GhostButton::naturalSize() const { return {contentWidth() + 2 * sidePadding(), 44}; }

KitButton::Face GhostButton::face(const QRectF &box) const
{
    Face f;
    f.shape = CardShape{12}.path(box);
    f.fill = look_.color ? C::over(content(), 0.1, C::coat()) : C::accentSoft();
    f.content = content();
    f.ring = content();
    f.contentOpacity = isEnabled() ? 1 : 0.45;
    return f;
}

TextStyle GhostButton::labelStyle(const QColor &content) const { return T::semi(content, 13.5); }
