/*
 * Paints a small mock screen from the widget's current rectangle, back to front: ground, band with
 * its two marks, cards, button, all inside one rounded clip. Colours come from palette_, a
 * reference taken at construction, so the palette must outlive the widget. Positions are given
 * from the start edge and mirrored in one place.
 */
#include "ui_kit/ThemePreview.h"

#include "ui_kit/QelPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal radius = 12;
constexpr qreal bandHeight = 32;
constexpr qreal inset = 8;

QColor faded(QColor color, qreal opacity)
{
    // Multiplies the alpha the colour already has, so a translucent role becomes fainter still.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

}

ThemePreview::ThemePreview(const QelPalette &palette, QWidget *parent) : QWidget(parent), palette_(palette)
{
    setMinimumSize(120, 100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Boxes are laid out from the start edge; a right-to-left screen mirrors them.
void ThemePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // At a width of 200, a box with start 8 and width 16 lies at x 8, or at 200 - 8 - 16 = 176
    // when mirrored.
    const auto place = [&](qreal start, qreal top, qreal width, qreal height) {
        return QRectF(rtl ? whole.width() - start - width : start, top, width, height);
    };
    QPainterPath clip;
    clip.addRoundedRect(whole, radius, radius);
    p.setClipPath(clip);
    p.fillRect(whole, palette_.role(&PaletteRoles::bg));

    const QRectF band(0, 0, whole.width(), bandHeight);
    QLinearGradient gradient(rtl ? band.topRight() : band.topLeft(), rtl ? band.bottomLeft() : band.bottomRight());
    gradient.setColorAt(0, palette_.role(&PaletteRoles::deep));
    gradient.setColorAt(1, palette_.role(&PaletteRoles::deeper));
    p.fillRect(band, gradient);
    // A fully transparent role means no line; otherwise it takes the band's own last row, y 31.
    if (qAlpha(palette_.bandLine) > 0)
        p.fillRect(QRectF(0, bandHeight - 1, whole.width(), 1), palette_.role(&PaletteRoles::bandLine));
    p.setPen(Qt::NoPen);
    p.setBrush(faded(palette_.role(&PaletteRoles::onDeep), 0.35));
    p.drawEllipse(place(inset, (bandHeight - 16) / 2, 16, 16));
    p.setBrush(faded(palette_.role(&PaletteRoles::onDeep), 0.85));
    p.drawRoundedRect(place(inset + 16 + 6, (bandHeight - 6) / 2, 46, 6), 3, 3);

    _bar(p, place(inset, 40, whole.width() - 2 * inset, 22));
    // The second card ends 60 short of the far edge: at a width of 200 it is 132 wide, the first
    // 184.
    _bar(p, place(inset, 68, whole.width() - inset - 60, 22));

    // _bar leaves its outline pen set, which would otherwise frame the button.
    p.setPen(Qt::NoPen);
    p.setBrush(palette_.role(&PaletteRoles::accent));
    p.drawRoundedRect(place(whole.width() - inset - 44, whole.height() - inset - 16, 44, 16), 6, 6);
}

void ThemePreview::_bar(QPainter &painter, const QRectF &box) const
{
    painter.setPen(QPen(palette_.role(&PaletteRoles::line), 1));
    painter.setBrush(palette_.role(&PaletteRoles::coat));
    // Half a pixel inwards, so the 1 wide outline covers whole pixels and stays inside the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}
