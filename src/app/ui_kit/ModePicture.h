#pragma once

#include <QList>
#include <QWidget>
#include <utility>

// The small picture of a home layout on a mode card: squares of symbols in
// their category colours for the Orvane layout, rows for the full one.
class ModePicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 66;
    static constexpr int shownSquares = 4;

    // A symbol of "QelSymbols" and its category (0 to 9).
    using Square = std::pair<char32_t, int>;

    // No squares: the rows of the full layout.
    explicit ModePicture(QList<Square> squares, QWidget *parent = nullptr);

    // The squares drawn: the first four.
    QList<Square> shown() const { return squares_.mid(0, shownSquares); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintSquares(QPainter &painter, const QRectF &inner) const;
    static void paintRows(QPainter &painter, const QRectF &inner);

    QList<Square> squares_;
};
