#include "ui/StatusChip.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal side = 9;
constexpr qreal tint = 0.14;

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
    const QFontMetricsF metrics(T::bold(fontSize_).font);
    return QSizeF(std::ceil(metrics.horizontalAdvance(text_) + 2 * side), std::ceil(metrics.height() + 8)).toSize();
}

void StatusChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(CardShape{box.height() / 2}.path(box), C::over(color, tint, C::coat()));
    const TextStyle style = T::bold(fontSize_, color);
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(rect(), Qt::AlignCenter, text_);
}
