#include "ui/Badge.h"

#include "ui_kit/C.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QPainter>

namespace {

constexpr qreal sidePad = 7;

TextPainter label(const QString &text) { return TextPainter{text, T::bold(11, C::white()), {}, 1}; }

}

QSizeF Badge::size(const QString &text)
{
    const qreal width = label(text).naturalSize().width() + 2 * sidePad;
    return {std::max(width, height), height};
}

QRectF Badge::paint(QPainter &painter, QPointF corner, Qt::LayoutDirection direction, const QString &text)
{
    const QSizeF pill = size(text);
    const qreal left = direction == Qt::RightToLeft ? corner.x() - pill.width() : corner.x();
    const QRectF box(QPointF(left, corner.y()), pill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(C::accent());
    painter.drawRoundedRect(box, height / 2, height / 2);
    TextPainter text_ = label(text);
    text_.alignment = Qt::AlignCenter;
    const qreal textHeight = text_.naturalSize().height();
    text_.paint(painter, QRectF(box.left(), box.center().y() - textHeight / 2, box.width(), textHeight));
    painter.restore();
    return box;
}
