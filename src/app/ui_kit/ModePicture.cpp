/*
 * Paints a miniature of a home layout in a fixed square. paintEvent lays the rounded ground, then
 * fills the same inner area with either squares or rows, depending on whether any squares were
 * given. Colours are fetched during painting, so a repaint is enough to follow the theme.
 */
#include "ui_kit/ModePicture.h"

#include "ui_kit/C.h"
#include "ui_kit/PicColors.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QPainter>
#include <QStyle>

namespace {

constexpr qreal inset = 7;
constexpr qreal squareGap = 5;
constexpr qreal rowHeight = 6;
constexpr qreal rowGap = 4;
constexpr int rowCount = 5;

}

ModePicture::ModePicture(QList<Square> squares, QWidget *parent) : QWidget(parent), squares_(std::move(squares))
{
    setFixedSize(side, side);
    QelTheme::follow(this, [this] { update(); });
}

void ModePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(C::modePictureFill());
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    // 66 less 7 on both sides leaves 52.
    const QRectF inner = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (squares_.isEmpty())
        paintRows(p, inner);
    else
        paintSquares(p, inner);
}

void ModePicture::paintSquares(QPainter &painter, const QRectF &inner) const
{
    // Two cells and one gap fill the inner side: (52 - 5) / 2 = 23.5.
    const qreal cell = (inner.width() - squareGap) / 2;
    const QList<Square> drawn = shown();
    for (int i = 0; i < drawn.size(); ++i) {
        // Filled row by row: index 2 is column 0, row 1. Fewer than four squares leave the last
        // cells empty.
        const QRectF logical(inner.left() + (i % 2) * (cell + squareGap), inner.top() + (i / 2) * (cell + squareGap),
                             cell, cell);
        // Mirrored within the whole widget, so the first square stands at the top right in
        // right-to-left.
        const QRectF box = QStyle::visualRect(layoutDirection(), rect(), logical.toRect());
        // The symbol of the previous round left its pen set, which would outline this square.
        painter.setPen(Qt::NoPen);
        painter.setBrush(C::coat());
        painter.drawRoundedRect(box, 7, 7);
        const TextStyle symbol = T::symbol(15, PicColors::of(drawn[i].second));
        painter.setFont(symbol.font);
        painter.setPen(symbol.color);
        painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&drawn[i].first, 1));
    }
}

void ModePicture::paintRows(QPainter &painter, const QRectF &inner)
{
    // The rows are centred as a block: 5 * 6 + 4 * 4 = 46, so the first starts 3 below the inner
    // top.
    const qreal total = rowCount * rowHeight + (rowCount - 1) * rowGap;
    qreal top = inner.top() + (inner.height() - total) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(C::coat());
    for (int i = 0; i < rowCount; ++i, top += rowHeight + rowGap)
        painter.drawRoundedRect(QRectF(inner.left(), top, inner.width(), rowHeight), 3, 3);
}
