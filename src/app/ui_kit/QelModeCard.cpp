/*
 * Builds a tappable choice card as one row: an icon tile, a column with title and hint, and a
 * small picture. The look goes to the CoatCard base first, then the row is put into the layout
 * that content() returns. Selection is fixed at construction, where it decides the border, the
 * fill and the check mark, so showing a different selection takes a new card.
 */
#include "ui_kit/QelModeCard.h"

#include "ui_kit/C.h"
#include "ui_kit/CatIcon.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

CoatCard::Look lookOf(const QelModeCard::Args &args)
{
    // Border and fill are getters rather than finished colours, so a palette change reaches them
    // without rebuilding the card.
    return CoatCard::Look{.id = args.id,
                          .padding = QMargins(12, 12, 12, 12),
                          .tappable = true,
                          .border = args.selected ? ColorRole(&C::accent) : ColorRole(&C::line),
                          .fill = args.selected ? ColorRole(&C::modeSelectedFill) : ColorRole(&C::coat),
                          .borderWidth = args.selected ? 2.0 : 1.0,
                          .radius = 18,
                          .shadow = false,
                          .label = args.title};
}

}

QelModeCard::QelModeCard(const Args &args, QWidget *parent) : CoatCard(lookOf(args), parent), selected_(args.selected)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    const char32_t icon = args.orvane ? Sym::eye : Sym::viewList;
    row->addWidget(new CatIcon(icon, args.orvane ? 3 : 9, CatIcon::Look{.size = 44, .radius = 13, .iconSize = 24}, this),
                   0, Qt::AlignVCenter);
    // The stretch of 1 gives this column the width that the icon and the picture leave over.
    row->addWidget(titleColumn(args), 1, Qt::AlignVCenter);
    // Previews given for a card that is not orvane are dropped here.
    picture_ = new ModePicture(args.orvane ? args.previews : QList<ModePicture::Square>{}, this);
    row->addWidget(picture_, 0, Qt::AlignVCenter);
    content()->addLayout(row);
    // An empty std::function throws when it is called, so it is never connected.
    if (args.onTap)
        connect(this, &CoatCard::tapped, this, args.onTap);
}

QWidget *QelModeCard::titleColumn(const Args &args)
{
    auto *column = new QWidget(this);
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *title = new TextBlock(args.title, [] { return T::bold(16.5); }, column);
    title->setMaxLines(1);
    // Eliding also drops the minimum text width to zero (see TextBlock::minimumSizeHint), so a
    // long title shrinks instead of widening the card.
    title->setElide(true);
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    if (args.selected) {
        const char32_t check = Sym::checkCircle;
        auto *mark = new TextBlock(QString::fromUcs4(&check, 1), [] { return T::symbol(20, C::accent()); }, column);
        mark->setObjectName(args.id + QStringLiteral(".check"));
        titleRow->addWidget(mark, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, which keeps the check mark next to the title.
    titleRow->addStretch(1);
    lines->addLayout(titleRow);
    auto *hint = new TextBlock(args.hint, [] { return T::reg(12.5, C::muted()); }, column);
    lines->addWidget(hint);
    return column;
}
