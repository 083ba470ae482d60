/*
 * Paints the strokes of a signature and hands the painter back with the pen, brush and hints it
 * came with.
 */
#include "ui/pages/service/SignPainter.h"

#include "ui_kit/C.h"

#include <QPainter>
#include <QPainterPath>

SignPainter::SignPainter(std::shared_ptr<const QList<SrvMedia::Stroke>> strokes) : strokes_(std::move(strokes)) {}

void SignPainter::paint(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(), size), C::white());
    const QColor ink = C::signInk();
    painter.setPen(QPen(ink, inkWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const SrvMedia::Stroke &stroke : *strokes_) {
        if (stroke.isEmpty())
            continue;
        // A path of one point has no segment to stroke, so a tap becomes a filled circle: radius
        // 1.5 gives a dot 3 px across, as wide as the line.
        if (stroke.size() == 1) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(stroke.first(), dotRadius, dotRadius);
            painter.restore();
            continue;
        }
        QPainterPath path(stroke.first());
        for (qsizetype i = 1; i < stroke.size(); ++i)
            path.lineTo(stroke[i]);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}
