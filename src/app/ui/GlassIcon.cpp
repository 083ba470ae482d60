/*
 * Makes the choice of icon in shownIcon() alone, so a caller asking for it gets the same answer
 * that paintContent() draws; the text is used only when that answer is empty.
 */
#include "ui/GlassIcon.h"

#include "ui_kit/C.h"
#include "ui_kit/T.h"

#include <QPainter>

GlassIcon::GlassIcon(const QString &label, const QString &id, QWidget *parent) : GlassIcon(label, id, Look{}, parent) {}

GlassIcon::GlassIcon(const QString &label, const QString &id, const Look &look, QWidget *parent)
    : KitButton(label, id, parent), look_(look)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::optional<char32_t> GlassIcon::shownIcon() const { return look_.icon ? look_.icon : lead().icon; }

KitButton::Face GlassIcon::face(const QRectF &box) const
{
    Face f;
    // The ellipse is a circle only in a square box, which is why naturalSize() gives equal sides
    // and the size policy is fixed both ways.
    f.shape.addEllipse(box);
    f.fill = C::onDeepFill();
    f.content = C::onDeep();
    f.ring = C::onDeep();
    return f;
}

TextStyle GlassIcon::labelStyle(const QColor &content) const { return T::reg(16, content); }

void GlassIcon::paintContent(QPainter &painter, const QRectF &box, const QColor &content) const
{
    if (const std::optional<char32_t> icon = shownIcon()) {
        // The icon takes 0.52 of the circle's size, 19.76 at the default 38.
        paintIcon(painter, box, *icon, look_.size * 0.52, content);
        return;
    }
    const TextStyle style = labelStyle(content);
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(box, Qt::AlignCenter, text());
}
