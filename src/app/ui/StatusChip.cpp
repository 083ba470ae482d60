/*
 * Measures and paints a rounded label whose colour comes from a role called at each paint. The
 * size hint and the painting build their text through the same helper and use the same side
 * margin, so the text fits the size that was asked for. A change of text asks for a new layout,
 * while a change of colour or theme only repaints.
 */
#include "ui/StatusChip.h"

#include "ui/Glyph.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Used in both sizeHint and paintEvent; changing it in just one would crowd the text or leave it
// loose.
constexpr qreal side = 9;
constexpr qreal tint = 0.14;

// A leading symbol ("✓ 120") is the kit's drawn icon, not the font's character.
TextPainter label(const QString &text, qreal size, const QColor &color, Qt::LayoutDirection direction)
{
    // The lead is split off here for measuring and painting alike, so the drawn icon is part of
    // the measured width.
    const GlyphLead lead = Glyph::lead(text);
    TextPainter painter{.text = lead.rest, .style = T::bold(size, color), .icon = lead.icon};
    painter.maxLines = 1;
    painter.alignment = Qt::AlignCenter;
    painter.direction = direction;
    return painter;
}

}

StatusChip::StatusChip(const QString &text, ColorRole color, const QString &id, qreal fontSize, QWidget *parent)
    : QWidget(parent), text_(text), color_(std::move(color)), fontSize_(fontSize)
{
    setObjectName(id);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QelTheme::follow(this, [this] { update(); });
}

void StatusChip::setText(const QString &text)
{
    text_ = text;
    setAccessibleName(text);
    // The size policy is fixed, so the chip changes its width only when the layout asks for the
    // hint again. The repaint is still needed when the new text has the same size.
    updateGeometry();
    update();
}

void StatusChip::setColor(ColorRole color)
{
    color_ = std::move(color);
    update();
}

QSize StatusChip::sizeHint() const
{
    // The colour does not affect the measure, so any will do here.
    const QSizeF text = label(text_, fontSize_, C::ink(), layoutDirection()).naturalSize();
    const QFontMetricsF metrics(T::bold(fontSize_).font);
    // Rounding up comes before toSize, which rounds to nearest: a text of 40.2 needs 58.2 and gets
    // 59, not 58.
    return QSizeF(std::ceil(text.width() + 2 * side), std::ceil(metrics.height() + 8)).toSize();
}

void StatusChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_();
    // Half a pixel is taken off each side for the smooth edge. The radius is half the remaining
    // height, so a chip 22 high gets 10.5 and fully round ends.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(CardShape{box.height() / 2}.path(box), C::over(color, tint, C::coat()));
    label(text_, fontSize_, color, layoutDirection()).paint(p, QRectF(rect()).adjusted(side, 0, -side, 0));
}
