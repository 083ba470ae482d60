/*
 * Paints a symbol centred on a tinted circle or rounded box. Both colours are looked up at each
 * paint, so a theme change needs no more than a repaint.
 */
#include "ui_kit/CatIcon.h"

#include "ui_kit/Cat.h"
#include "ui_kit/PicColors.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QPainter>
#include <cmath>

CatIcon::CatIcon(char32_t icon, int category, const Look &look, QWidget *parent)
    : QWidget(parent), icon_(icon), category_(category), look_(look)
{
    // Rounded up so that a fractional size is not cut off: 42.5 gives a 43-pixel widget around a
    // 42.5 box.
    const int side = int(std::ceil(look.size));
    setFixedSize(side, side);
    QelTheme::follow(this, [this] { update(); });
}

QSize CatIcon::sizeHint() const { return size(); }

void CatIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, look_.size, look_.size);
    p.setPen(Qt::NoPen);
    p.setBrush(Cat::soft(category_));
    if (look_.circle)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, look_.radius, look_.radius);
    const TextStyle glyph = T::symbol(iconSize(), PicColors::of(category_));
    p.setFont(glyph.font);
    p.setPen(glyph.color);
    p.drawText(box, Qt::AlignCenter, QString::fromUcs4(&icon_, 1));
}
