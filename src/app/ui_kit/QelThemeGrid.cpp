/*
 * Lays out one card per palette plus a shuffle card in a grid it positions by hand. A tap and a
 * random pick both end in wear(), which waits for the caller's onPick and then rebuilds the cards,
 * so that the selected mark follows the current palette. Any rebuild, resize or change of layout
 * direction leads to place(), which sets the geometry and asks for a new height if needed. Picks
 * are coroutines, so the grid may be gone when they resume.
 */
#include "ui_kit/QelThemeGrid.h"

#include "core/Crash.h"
#include "ui_kit/PaletteCard.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/ShuffleCard.h"

#include <QEvent>
#include <QPointer>
#include <QStyle>

namespace {

const QString label = QStringLiteral("QelThemeGrid");

// Rounds up, counting the shuffle card as one more cell: 7 palettes make 8 cells, which is 4 rows
// in 2 columns, 3 rows in 3 and 2 rows in 4.
int rowsFor(int columns) { return (int(QelTheme::palettes().size()) + 1 + columns - 1) / columns; }

}

QelThemeGrid::QelThemeGrid(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), random_(std::random_device{}())
{
    setObjectName(QStringLiteral("theme.grid"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

int QelThemeGrid::columnsFor(int windowWidth)
{
    if (windowWidth >= 1000)
        return 4;
    return windowWidth >= 600 ? 3 : 2;
}

int QelThemeGrid::columns() const { return columnsFor(window()->width()); }

QString QelThemeGrid::tagOf(const QelPalette &palette) const
{
    if (&palette == &QelTheme::appDefault())
        return args_.defaultTag;
    return palette.dark ? args_.darkTag : QString();
}

int QelThemeGrid::heightForWidth(int) const
{
    // The width passed in is ignored because the columns depend on the window. Three rows need 3 *
    // 184 + 2 * 10 = 572.
    const int rows = rowsFor(columns());
    return rows * cellHeight + (rows - 1) * gap;
}

QSize QelThemeGrid::sizeHint() const { return {maxWidth, heightForWidth(maxWidth)}; }

void QelThemeGrid::refresh()
{
    // A tap on a card may be what led here: the old cards go once it has returned.
    for (CoatCard *cell : std::as_const(cells_)) {
        // Deletion waits for the event loop, so without hiding them the old cards would still show
        // beside the new ones.
        cell->hide();
        cell->deleteLater();
    }
    cells_.clear();
    for (const QelPalette *palette : QelTheme::palettes()) {
        // Without a nameOf callback the palette's id serves as its name.
        const PaletteCard::Args card{.name = args_.nameOf ? args_.nameOf(*palette) : palette->id,
                                     .tag = tagOf(*palette),
                                     .selected = palette == &QelTheme::current()};
        auto *cell = new PaletteCard(*palette, card, this);
        connect(cell, &CoatCard::tapped, this, [this, palette] { Crash::run(wear(palette), label); });
        cells_.append(cell);
    }
    auto *shuffler = new ShuffleCard(args_.shuffleLabel, this);
    connect(shuffler, &CoatCard::tapped, this, [this] { Crash::run(shuffle(), label); });
    cells_.append(shuffler);
    // Placed before they are shown, so the cards do not appear at a default position first.
    // Children added to a parent that is already visible stay hidden until show().
    place();
    for (CoatCard *cell : std::as_const(cells_))
        cell->show();
}

void QelThemeGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void QelThemeGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void QelThemeGrid::place()
{
    const int count = columns();
    // A width of 620 in 3 columns gives (620 - 20) / 3 = 200. The lower bound of 1 covers a grid
    // narrower than its gaps.
    const int cellWidth = std::max(1, (width() - (count - 1) * gap) / count);
    for (int i = 0; i < cells_.size(); ++i) {
        // Computed as if left to right; visualRect() mirrors it for right-to-left layouts.
        const QRect logical((i % count) * (cellWidth + gap), (i / count) * (cellHeight + gap), cellWidth, cellHeight);
        cells_[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
    }
    // Asks for a new layout only when the height is wrong, so a resize that already fits does not
    // start another round.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

QCoro::Task<> QelThemeGrid::wear(const QelPalette *palette)
{
    // The grid may go while the pick is stored.
    QPointer<QelThemeGrid> self(this);
    if (args_.onPick) {
        QCoro::Task<> picking = args_.onPick(palette);
        co_await std::move(picking);
    }
    // After the wait no member may be touched unless this still holds.
    if (self)
        refresh();
}

QCoro::Task<> QelThemeGrid::shuffle()
{
    QList<const QelPalette *> candidates;
    for (const QelPalette *palette : QelTheme::palettes())
        if (palette != &QelTheme::current())
            candidates.append(palette);
    // The bounds are inclusive. The current palette is one of the seven, so six candidates remain
    // and the index runs from 0 to 5.
    std::uniform_int_distribution<qsizetype> pick(0, candidates.size() - 1);
    const QelPalette *landed = candidates[pick(random_)];
    // Read before the wait: the grid may go while the pick is stored.
    const std::function<void(const QelPalette &)> told = args_.onShuffled;
    co_await wear(landed);
    if (told)
        told(*landed);
}
