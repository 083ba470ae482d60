/*
 * Draws a one-line framed button that shows the chosen name, or the hint while there is none. Both
 * setters also renew the accessible name, so that screen readers get the text that is painted.
 */
#include "ui/pages/shell/StoreBox.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

#include <QPainter>

namespace {

constexpr qreal boxHeight = 48;
constexpr qreal side = 14;

}

StoreBox::StoreBox(const QString &hint, const QString &id, QWidget *parent) : KitButton({}, id, parent), hint_(hint)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StoreBox::setChosen(const std::optional<QString> &name)
{
    // An unchanged choice causes no repaint.
    if (chosen_ == name)
        return;
    chosen_ = name;
    setAccessibleName(shownText());
    update();
}

void StoreBox::setHint(const QString &hint)
{
    hint_ = hint;
    setAccessibleName(shownText());
    update();
}

QString StoreBox::shownText() const { return chosen_.value_or(hint_); }

// Both sides plus 120 for text: 148 wide and 48 high.
QSizeF StoreBox::naturalSize() const { return {2 * side + 120, boxHeight}; }

KitButton::Face StoreBox::face(const QRectF &box) const
{
    // The kit's framed box, as the text fields around it are drawn.
    Face f;
    // Inset by 1 so that the border is not cut off at the widget's edge.
    f.shape = CardShape{10}.path(box.adjusted(1, 1, -1, -1));
    f.fill = C::coat();
    f.border = C::line();
    f.borderWidth = 1;
    // The hint is muted, a chosen name is in full ink.
    f.content = chosen_ ? C::ink() : C::muted();
    f.ring = C::accent();
    return f;
}

TextStyle StoreBox::labelStyle(const QColor &content) const { return T::reg(14, content); }

void StoreBox::paintContent(QPainter &painter, const QRectF &box, const QColor &content) const
{
    TextPainter text;
    text.text = shownText();
    text.style = labelStyle(content);
    text.maxLines = 1;
    text.elide = true;
    // Leading alignment follows the layout direction, so the text starts at the right in
    // right-to-left layouts.
    text.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    text.direction = layoutDirection();
    text.paint(painter, box.adjusted(side, 0, -side, 0));
}
