/*
 * Measures and paints a button from what its subclass answers: face() gives the shape and colours,
 * labelStyle() the font, naturalSize() the size before scaling. paintEvent lays these down in
 * order: fill, feedback, border, focus ring, content, mark. Drawing is in unscaled units on a
 * painter scaled by fitScale(), so a subclass paints without regard to the scale.
 */
#include "ui/KitButton.h"

#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

KitButton::KitButton(const QString &label, const QString &id, QWidget *parent) : QAbstractButton(parent), Fittable(this)
{
    setText(label);
    setObjectName(id);
    setAccessibleName(Glyph::plain(label));
    // Tab reaches the button, a click does not, so pressing it leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover feedback in paintEvent
    // relies on.
    setAttribute(Qt::WA_Hover);
    QelTheme::follow(this, [this] { update(); });
}

QSize KitButton::sizeHint() const { return scaledHint(); }

QSize KitButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // A button that may shrink goes down to its two side paddings, 2 * 16 = 32 at scale 1 by
    // default; the label is elided on the way.
    return {sizePolicy().horizontalPolicy() == QSizePolicy::Fixed ? hint.width() : int(2 * sidePadding() * fitScale()),
            hint.height()};
}

TextPainter KitButton::labelPainter(const QColor &content) const
{
    TextPainter p;
    const GlyphLead split = lead();
    p.text = split.rest;
    p.icon = split.icon;
    p.style = labelStyle(content);
    p.maxLines = labelLines();
    p.elide = true;
    p.alignment = Qt::AlignCenter;
    p.direction = layoutDirection();
    return p;
}

void KitButton::paintIcon(QPainter &painter, const QRectF &box, char32_t icon, qreal size, const QColor &color)
{
    const TextStyle glyph = T::symbol(size, color);
    painter.setFont(glyph.font);
    painter.setPen(glyph.color);
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&icon, 1));
}

void KitButton::showIconAlone(std::optional<char32_t> icon, qreal size)
{
    loneIcon_ = icon;
    loneIconSize_ = size;
}

qreal KitButton::contentWidth() const
{
    return loneIcon_ ? loneIconSize_ : labelPainter(QColor()).naturalSize().width();
}

void KitButton::paintContent(QPainter &painter, const QRectF &box, const QColor &content) const
{
    if (loneIcon_) {
        paintIcon(painter, box, *loneIcon_, loneIconSize_, content);
        return;
    }
    const qreal side = sidePadding();
    labelPainter(content).paint(painter, box.adjusted(side, 0, -side, 0));
}

void KitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal scale = fitScale();
    p.scale(scale, scale);
    // At scale 0.8 a widget 160 by 40 is painted as a box of 200 by 50.
    const QRectF box(0, 0, width() / scale, height() / scale);
    const Face f = face(box);
    p.setOpacity(f.opacity);
    p.fillPath(f.shape, f.fill);
    if (isEnabled() && (isDown() || underMouse())) {
        QColor feedback = f.content;
        feedback.setAlphaF(isDown() ? 0.14f : 0.06f);
        p.fillPath(f.shape, feedback);
    }
    if (f.borderWidth > 0) {
        p.setPen(QPen(f.border, f.borderWidth));
        p.drawPath(f.shape);
    }
    if (hasFocus()) {
        p.setPen(QPen(f.ring, 2));
        p.drawPath(f.shape);
    }
    // setOpacity replaces the earlier value, so the two are multiplied: 0.5 and 0.8 give 0.4.
    p.setOpacity(f.opacity * f.contentOpacity);
    paintContent(p, box, f.content);
    if (marked_)
        paintMark(p, box);
}

void KitButton::setMarked(bool marked)
{
    if (marked == marked_)
        return;
    marked_ = marked;
    update();
}

void KitButton::paintMark(QPainter &painter, const QRectF &box) const
{
    constexpr qreal side = 8;
    constexpr qreal inset = 3;
    // Left to right in a box 100 wide the dot starts at 100 - 3 - 8 = 89; right to left it starts
    // at 3.
    const qreal x = layoutDirection() == Qt::RightToLeft ? box.left() + inset : box.right() - inset - side;
    painter.setPen(Qt::NoPen);
    painter.setBrush(C::amber());
    painter.drawEllipse(QRectF(x, box.top() + inset, side, side));
}

void KitButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QAbstractButton::changeEvent(event);
}
