#pragma once

#include "ui_kit/TextStyle.h"

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;

// Lays out and paints one text in a kit style: wrapped over at most maxLines
// lines, cut with an ellipsis when asked, with an optional leading icon of the
// symbol font. Shared by every kit control that shows a text.
struct TextPainter {
    QString text;
    TextStyle style;
    // Drawn before the text, vertically centred on the first line, at 1.2 times the size.
    std::optional<char32_t> icon;
    // 0: as many lines as the text needs.
    int maxLines = 0;
    bool elide = false;
    // Start means the reading start of `direction`.
    Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignTop;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    // One line per paragraph, nothing wrapped.
    QSizeF naturalSize() const;
    qreal heightFor(qreal width) const;
    void paint(QPainter &painter, const QRectF &rect) const;

    qreal iconSize() const { return style.size * 1.2; }
    qreal lineHeight() const;

private:
    struct Line;
    std::vector<Line> _lines(qreal width) const;
    qreal _iconBox() const;
};
