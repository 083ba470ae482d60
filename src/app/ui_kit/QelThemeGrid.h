#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <random>

class CoatCard;
class QelPalette;

// The palette grid: a card per palette in the fixed order, each with a
// miniature in that palette, then a card that picks one at random. It stores
// nothing itself: a pick goes to the caller, who makes it current and keeps
// it. Columns follow the window's width; every cell is 184 high; the grid
// takes its whole height and is meant to sit in a scrolling list.
class QelThemeGrid : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::function<QString(const QelPalette &)> nameOf{};
        // Makes the palette current and stores it.
        std::function<QCoro::Task<>(const QelPalette *)> onPick{};
        QString shuffleLabel{};
        QString defaultTag{};
        QString darkTag{};
        // Told where a random pick landed.
        std::function<void(const QelPalette &)> onShuffled{};
    };

    static constexpr int cellHeight = 184;
    static constexpr int gap = 10;
    static constexpr int maxWidth = 1100;

    explicit QelThemeGrid(Args args, QWidget *parent = nullptr);

    static int columnsFor(int windowWidth);
    int columns() const;
    // The default palette's tag, else the dark one's, else none.
    QString tagOf(const QelPalette &palette) const;

    // Picks one of the palettes other than the current one, each with the same
    // chance, and wears it as a tap on its card would.
    QCoro::Task<> shuffle();
    // Makes the cards again from the current palette.
    void refresh();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> wear(const QelPalette *palette);
    void place();

    Args args_;
    std::mt19937 random_;
    QList<CoatCard *> cells_;
};
