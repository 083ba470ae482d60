/*
 * Lays out one tile as a card with an icon at the start and a title above a subtitle beside it.
 * The card's look is derived from the tile first, then the constructor puts a row of fixed height
 * into the card's content, which keeps tiles equally high whether the title takes one line or two.
 */
#include "ui/pages/shell/HomeTileCard.h"

#include "ui/pages/shell/MainPage.h"
#include "ui_kit/C.h"
#include "ui_kit/CatIcon.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

CoatCard::Look tileLook(const HomeTile &tile)
{
    return {.id = tile.key,
            .padding = QMargins(10, 9, 10, 9),
            .tappable = true,
            .borderWidth = 1,
            .radius = 16,
            .shadow = true,
            .label = tile.title};
}

TextBlock *textOf(const QString &text, StyleRole style, int lines)
{
    auto *block = new TextBlock(text, std::move(style));
    block->setMaxLines(lines);
    block->setElide(true);
    // The ignored width keeps a long text from widening the tile: the block takes what the row
    // leaves it and shortens the text to fit.
    block->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return block;
}

}

HomeTileCard::HomeTileCard(const HomeTile &tile, QWidget *parent) : CoatCard(tileLook(tile), parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new CatIcon(tile.icon, tile.category, {.size = 42, .radius = 13, .iconSize = 23}), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(textOf(tile.title, [] { return T::bold(14).withHeight(1.2); }, 2));
    texts->addWidget(textOf(tile.subtitle, [] { return T::reg(11.5, C::muted()); }, 1));
    texts->addStretch();
    row->addLayout(texts, 1);
    auto *box = new QWidget;
    box->setFixedHeight(rowHeight);
    box->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    content()->addWidget(box);
    // A tile with an empty open function is disabled here, after its content is in place.
    setEnabled(bool(tile.open));
}
