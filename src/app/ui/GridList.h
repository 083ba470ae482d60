#pragma once

#include "ui_kit/Roles.h"
#include "ui_kit/TextStyle.h"

#include <QListView>
#include <functional>
#include <optional>

// One text of a painted grid cell.
struct GridText {
    QString text;
    TextStyle style;
    int maxLines = 1;
    bool centred = false;
    // None: the layout's direction.
    std::optional<Qt::LayoutDirection> direction{};
    // A symbol of the icon font before the first line.
    std::optional<char32_t> icon{};
};

// One cell of a painted grid row: its texts stacked and centred vertically,
// or an icon alone.
struct GridCell {
    QList<GridText> texts;
    std::optional<char32_t> icon{};
    ColorRole iconColor{};
    // How many columns the cell covers, from its own.
    int span = 1;
};

// The body of a grid with many rows: a list view whose rows are painted, not
// widgets, with the cells of a grid head (StarRow widths), alternating
// grounds (odd rows on the background, even ones on the coat) and a thin
// divider under each. Rows are read through the functions given, so a screen
// keeps its rows where they are and calls reload() when they change.
class GridList : public QListView {
    Q_OBJECT
public:
    struct Rows {
        std::function<int()> count;
        std::function<QList<GridCell>(int)> cells;
        // The row's stable identifier ("sn.row.6001"), for tests and for taps.
        std::function<QString(int)> key;
        // The row's ground; unset: the alternation above.
        std::function<auto(int)->QColor> ground{};
    };

    static constexpr int padding = 12;

    GridList(const QString &id, const QList<double> &widths, qreal rowHeight, Rows rows, QWidget *parent = nullptr);

    void reload();
    // The row whose key this is, or -1.
    int rowOfKey(const QString &key) const;
    // Where the row stands in the viewport; empty when it is not there.
    QRect rectOfKey(const QString &key) const;
    // Where one cell of the row stands in the viewport; empty when the row is not there.
    QRect cellRectOfKey(const QString &key, int cell) const;
    const Rows &rows() const { return rows_; }

signals:
    void rowTapped(int row);
    // The same tap, with the column it fell in (from 0, in reading order).
    void cellTapped(int row, int cell);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class Model;
    class Painter;

    QRect cellRect(const QRect &row, int cell) const;
    int cellAt(const QRect &row, const QPoint &at) const;

    Rows rows_;
    QList<double> widths_;
    Model *model_;
    QPoint released_;
};
