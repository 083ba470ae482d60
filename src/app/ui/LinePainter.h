#pragma once

#include "ui/GridList.h"

#include <QList>
#include <QRect>
#include <optional>

class QPainter;

// One cell of a painted line: texts stacked and centred vertically, a figure
// field drawn as its box with the text it holds, or a tinted button's icon.
struct LineCell {
    enum class Kind { Texts, Field, Button };
    Kind kind = Kind::Texts;
    QList<GridText> texts{};
    // A field's text, shown left to right and centred in its box.
    QString field{};
    std::optional<char32_t> icon{};
    bool danger = false;
};

// Paints the lines of a list whose rows carry fields (the stock count's, a
// transfer's): the row's alternating ground and divider, and its cells across
// the widths of its head (StarRow). A field is painted as its box, so the one
// editor a list opens over a line stands where the box was drawn.
class LinePainter {
public:
    struct Look {
        QList<double> widths;
        int height = 60;
        int padding = 12;
        int fieldHeight = 36;
        int buttonSize = 34;
    };

    explicit LinePainter(Look look);

    const Look &look() const { return look_; }
    // Odd rows on the background, even ones on the coat.
    void paint(QPainter &painter, const QRect &row, const QList<LineCell> &cells, bool odd,
               Qt::LayoutDirection direction) const;
    // Where a cell stands in the row, in reading order from 0; empty past the last.
    QRect cellRect(const QRect &row, int cell, Qt::LayoutDirection direction) const;
    // A field's box or a button's square inside its cell.
    QRect controlRect(const QRect &row, int cell, LineCell::Kind kind, Qt::LayoutDirection direction) const;
    // The cell under the point, or -1.
    int cellAt(const QRect &row, const QPoint &at, Qt::LayoutDirection direction) const;

private:
    void paintTexts(QPainter &painter, const QRect &box, const QList<GridText> &texts,
                    Qt::LayoutDirection direction) const;
    void paintField(QPainter &painter, const QRect &box, const QString &text) const;
    void paintButton(QPainter &painter, const QRect &box, const LineCell &cell) const;

    Look look_;
};
