/*
 * Draws a single text in a pill whose width follows the text. The size and the painting both use
 * unscaled units with the same font and constants, and the fit scale is applied on top.
 */
#include "ui/CountChip.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/F.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QFontMetricsF>
#include <QPainter>


namespace {

constexpr qreal chipHeight = 26;
constexpr qreal side = 10;

TextStyle chipStyle() { return T::bold(11.5, C::onDeep()); }

}

CountChip::CountChip(const QString &text, const QString &id, QWidget *parent) : QWidget(parent), Fittable(this), text_(text)
{
    setObjectName(id);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QelTheme::follow(this, [this] { update(); });
}

void CountChip::setText(const QString &text)
{
    text_ = text;
    setAccessibleName(text);
    // A new text has a new width, so the layout must ask for the size again; update() alone would
    // repaint inside the old width.
    updateGeometry();
    update();
}

QSizeF CountChip::unscaledSize() const
{
    return {QFontMetricsF(chipStyle().font).horizontalAdvance(text_) + 2 * side, chipHeight};
}

QSize CountChip::sizeHint() const { return scaledHint(); }

void CountChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal scale = fitScale();
    p.scale(scale, scale);
    // Dividing by the scale turns widget pixels back into unscaled units. The half-unit inset
    // keeps the outline, 1 unit wide, from being cut at the edge.
    const QRectF box = QRectF(0, 0, width() / scale, height() / scale).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath pill = CardShape{box.height() / 2}.path(box);
    p.fillPath(pill, C::onDeepFill());
    p.setPen(QPen(F::glassLine(), 1));
    p.drawPath(pill);
    const TextStyle style = chipStyle();
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(box, Qt::AlignCenter, text_);
}
