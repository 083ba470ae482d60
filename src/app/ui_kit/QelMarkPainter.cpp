/*
 * Turns the outline texts into one path and paints it at the size asked for. path() parses on
 * first use and keeps the result; paint() only moves, scales and fills it, so painters of
 * different colour and opacity share the same shape.
 */
#include "ui_kit/QelMarkPainter.h"

#include <QPainter>

namespace {

// A hexagon ring with a tail at its lower end corner.
const char *const outlines[] = {
    "M297 0 L594 129 L594 388 L552 406 L594 517 L452 517 L424 448 L297 517 L0 388 L0 129 Z",
    "M297 96 L504 186 L504 331 L297 421 L90 331 L90 186 Z",
};

}

QelMarkPainter::QelMarkPainter(qreal opacity, const QColor &color) : opacity_(opacity), color_(color) {}

bool QelMarkPainter::differsFrom(const QelMarkPainter &other) const
{
    return opacity_ != other.opacity_ || color_ != other.color_;
}

QPainterPath QelMarkPainter::parse(const QStringList &texts)
{
    QPainterPath path;
    // Makes the second outline a hole in the first, whichever way the two are drawn.
    path.setFillRule(Qt::OddEvenFill);
    for (const QString &text : texts) {
        const QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < tokens.size();) {
            const QString &token = tokens[i];
            if (token == u"Z") {
                path.closeSubpath();
                ++i;
                continue;
            }
            // A command without its y ends this text; the points before it stay.
            if (i + 1 >= tokens.size())
                break;
            // The x is attached to the letter: "M297" and "0" give the point (297, 0).
            const QPointF at(token.mid(1).toDouble(), tokens[i + 1].toDouble());
            if (token.startsWith(u'M'))
                path.moveTo(at);
            else
                path.lineTo(at);
            i += 2;
        }
    }
    return path;
}

const QPainterPath &QelMarkPainter::path()
{
    static const QPainterPath mark = [] {
        QStringList texts;
        for (const char *outline : outlines)
            texts << QString::fromLatin1(outline);
        return parse(texts);
    }();
    return mark;
}

void QelMarkPainter::paint(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Only the height counts: 120 gives a scale of about 0.232 and a mark about 138 wide, whatever
    // the box's width.
    const qreal scale = box.height() / designHeight;
    painter.scale(scale, scale);
    // Multiplied, so a fade already set on the painter still applies: 0.5 and 0.2 give 0.1.
    painter.setOpacity(painter.opacity() * opacity_);
    painter.fillPath(path(), color_);
    painter.restore();
}
