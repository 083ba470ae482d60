/*
 * Paints one line of a table from a list of cells and answers where each cell and its control lie.
 * cellRect divides the line by the look's widths, and controlRect places a field or button within
 * that cell. Painting and cellAt share this geometry, so a hit lands on what was drawn as long as
 * both get the same row and direction. The object holds only its look; the cells come in with each
 * paint call.
 */
#include "ui/LinePainter.h"

#include "ui/StarRow.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QPainter>

#include <algorithm>

LinePainter::LinePainter(Look look) : look_(std::move(look)) {}

void LinePainter::paint(QPainter &painter, const QRect &row, const QList<LineCell> &cells, bool odd,
                        Qt::LayoutDirection direction) const
{
    // The helpers below change the pen and font freely and count on this save and the restore at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(row, odd ? C::bg() : C::coat());
    painter.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), C::lineSoft());
    for (int i = 0; i < int(cells.size()); ++i) {
        const LineCell &cell = cells[i];
        const QRect box = cellRect(row, i, direction);
        // Cells beyond the look's widths get an empty rect and are passed over here too.
        if (box.width() <= 0)
            continue;
        if (cell.kind == LineCell::Kind::Field)
            paintField(painter, controlRect(row, i, cell.kind, direction), cell.field);
        else if (cell.kind == LineCell::Kind::Button)
            paintButton(painter, controlRect(row, i, cell.kind, direction), cell);
        else
            paintTexts(painter, box, cell.texts, direction);
    }
    painter.restore();
}

QRect LinePainter::cellRect(const QRect &row, int cell, Qt::LayoutDirection direction) const
{
    // The bottom pixel is left out for the separator painted at row.bottom().
    const QRect inner = row.adjusted(look_.padding, 0, -look_.padding, -1);
    const QList<int> sizes = StarRow::split(look_.widths, inner.width());
    if (cell < 0 || cell >= sizes.size())
        return {};
    int offset = 0;
    for (int i = 0; i < cell; ++i)
        offset += sizes[i] + StarRow::gap;
    // right() is the last pixel, hence the 1. With inner from 10 and 300 wide, a first cell of 100
    // starts at 10 left to right, and at 309 + 1 - 0 - 100 = 210 right to left.
    const int x = direction == Qt::RightToLeft ? inner.right() + 1 - offset - sizes[cell] : inner.left() + offset;
    return {x, inner.top(), sizes[cell], inner.height()};
}

QRect LinePainter::controlRect(const QRect &row, int cell, LineCell::Kind kind, Qt::LayoutDirection direction) const
{
    const QRect box = cellRect(row, cell, direction);
    if (box.isEmpty())
        return {};
    if (kind == LineCell::Kind::Button) {
        const int side = std::min({look_.buttonSize, box.width(), box.height()});
        // center() rounds down: in a box 40 wide at 0 it is 19, so a side of 34 starts at 19 + 1 -
        // 17 = 3 and leaves 3 on both sides.
        return {box.center().x() + 1 - side / 2, box.center().y() + 1 - side / 2, side, side};
    }
    const int height = std::min(look_.fieldHeight, box.height());
    return {box.left(), box.center().y() + 1 - height / 2, box.width(), height};
}

int LinePainter::cellAt(const QRect &row, const QPoint &at, Qt::LayoutDirection direction) const
{
    for (int cell = 0; cell < int(look_.widths.size()); ++cell)
        if (cellRect(row, cell, direction).contains(at))
            return cell;
    // The padding, the gaps between cells and the separator belong to no cell.
    return -1;
}

void LinePainter::paintTexts(QPainter &painter, const QRect &box, const QList<GridText> &texts,
                             Qt::LayoutDirection direction) const
{
    QList<TextPainter> shown;
    QList<qreal> heights;
    qreal total = 0;
    for (const GridText &text : texts) {
        // An empty text takes no height, so the others are centred as if it were not there.
        if (text.text.isEmpty())
            continue;
        const Qt::Alignment align = (text.centred ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignTop;
        shown << TextPainter{text.text, text.style, text.icon, text.maxLines, true, align,
                             text.direction.value_or(direction)};
        heights << shown.last().heightFor(box.width());
        total += heights.last();
    }
    qreal y = box.center().y() + 0.5 - total / 2;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        shown[i].paint(painter, QRectF(box.left(), y, box.width(), heights[i]));
        y += heights[i];
    }
}

// As the kit's number box draws itself.
void LinePainter::paintField(QPainter &painter, const QRect &box, const QString &text) const
{
    const QPainterPath shape = CardShape{9}.path(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(shape, C::coat());
    painter.setPen(QPen(C::line(), 1));
    painter.drawPath(shape);
    // The figure runs left to right even in a right to left line.
    const TextPainter figure{text, T::reg(14), {}, 1, true, Qt::AlignHCenter | Qt::AlignTop, Qt::LeftToRight};
    const QRectF inside = QRectF(box).adjusted(8, 0, -8, 0);
    const qreal h = figure.heightFor(inside.width());
    figure.paint(painter, QRectF(inside.left(), inside.center().y() - h / 2, inside.width(), h));
}

// As the kit's soft button draws an icon alone.
void LinePainter::paintButton(QPainter &painter, const QRect &box, const LineCell &cell) const
{
    const QColor content = cell.danger ? C::danger() : C::accent();
    painter.fillPath(CardShape{10}.path(QRectF(box)), cell.danger ? C::dangerSoft() : C::accentSoft());
    if (!cell.icon)
        return;
    // 13.5 * 1.45 is 19.575, inside the limits, so the clamp leaves it as it is.
    const TextStyle glyph = T::symbol(std::clamp(13.5 * 1.45, 16.0, 24.0), content);
    painter.setFont(glyph.font);
    painter.setPen(glyph.color);
    painter.drawText(QRectF(box), Qt::AlignCenter, QString::fromUcs4(&*cell.icon, 1));
}
