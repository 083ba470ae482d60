/*
 * Measures and paints the card of one transfer. All geometry comes from layout: sizeHint runs it
 * for the height and paint runs it again on the real rectangle, so a change made there reaches
 * both. Places are worked out left to right and mirrored at the end. Nothing is kept between
 * calls; the card is read from the model under its role each time.
 */
#include "ui/pages/stock/TransferListDelegate.h"

#include "ui/CardListView.h"
#include "ui/Glyph.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

constexpr int sideMargin = 12;
constexpr int gapBetween = 4;
constexpr int paddingX = 12;
constexpr int paddingY = 10;
constexpr int lineGap = 3;
constexpr int chipGap = 8;
constexpr qreal chipSide = 9;
constexpr qreal chipTint = 0.14;
constexpr qreal chipSize = 11;
constexpr qreal radius = 14;

TextPainter line(const QString &shown, const TextStyle &style, Qt::LayoutDirection direction)
{
    // A glyph at the head of the text is split off and handed to the painter as an icon, apart
    // from the rest.
    const GlyphLead lead = Glyph::lead(shown);
    TextPainter painter{lead.rest, style, lead.icon, 1, true};
    painter.direction = direction;
    painter.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    return painter;
}

TextPainter titleText(const TransferListCard &card, Qt::LayoutDirection direction)
{
    return line(card.title, T::bold(13.5), direction);
}
TextPainter mutedText(const QString &text, Qt::LayoutDirection direction)
{
    return line(text, T::reg(12, C::muted()), direction);
}
TextPainter amountsText(const TransferListCard &card, Qt::LayoutDirection direction)
{
    return line(card.amounts, T::reg(12, C::ink()), direction);
}

QSize chipSizeOf(const QString &text)
{
    const QFontMetricsF metrics(T::bold(chipSize).font);
    // Rounded up first, because toSize rounds to the nearest pixel: a text 30.2 wide needs 48.2
    // with both sides and gets 49, not 48. The font must be the one paintChip draws with.
    return QSizeF(std::ceil(metrics.horizontalAdvance(text) + 2 * chipSide), std::ceil(metrics.height() + 8)).toSize();
}

void paintChip(QPainter &p, const QRect &rect, const QString &text, const QColor &color)
{
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height rounds the ends fully, whatever the font's height.
    p.fillPath(CardShape{box.height() / 2}.path(box), C::over(color, chipTint, C::coat()));
    const TextStyle style = T::bold(chipSize, color);
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(rect, Qt::AlignCenter, text);
}

// Places a rectangle laid out left to right inside the card, mirrored for right to left.
QRect mirrored(Qt::LayoutDirection direction, const QRect &card, const QRect &logical)
{
    return QStyle::visualRect(direction, card, logical);
}

}

TransferListDelegate::TransferListDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view) {}

TransferListDelegate::Layout TransferListDelegate::layout(const TransferListCard &card, const QRect &item,
                                                          Qt::LayoutDirection direction)
{
    Layout out;
    const QRect box = item.adjusted(sideMargin, gapBetween, -sideMargin, -gapBetween);
    // An item 400 wide leaves a box of 376 and texts of 350 starting at 25. The floor of 1 keeps
    // the width positive in a very narrow view.
    const int left = box.left() + paddingX + 1, width = std::max(1, box.width() - 2 * (paddingX + 1));
    int y = box.top() + paddingY + 1;

    const QSize chip = chipSizeOf(card.chip);
    // The first line is as high as the taller of title and chip, and the chip is centred in it.
    // The title gets what the chip leaves: 350 less a chip of 49 and the gap is 293.
    const int firstHeight = std::max(int(std::ceil(titleText(card, direction).lineHeight())), chip.height());
    const QRect title(left, y, std::max(1, width - chip.width() - chipGap), firstHeight);
    const QRect chipBox(left + width - chip.width(), y + (firstHeight - chip.height()) / 2, chip.width(), chip.height());
    y += firstHeight;
    // One height serves all three lines, as their styles differ only in colour. Each line keeps
    // its place even when its text is empty.
    const int lineHeight = int(std::ceil(mutedText(card.stores, direction).lineHeight()));
    const QRect stores(left, y + lineGap, width, lineHeight);
    y += lineGap + lineHeight;
    const QRect users(left, y + lineGap, width, lineHeight);
    y += lineGap + lineHeight;
    const QRect amounts(left, y + lineGap, width, lineHeight);
    y += lineGap + lineHeight + paddingY + 1;

    // The height is taken from y and not from the item, because sizeHint passes a rectangle
    // without height.
    out.card = QRect(box.left(), box.top(), box.width(), y - box.top());
    out.height = out.card.height() + 2 * gapBetween;
    // Mirroring turns about the finished card, so it has to wait for out.card: a title 13 pixels
    // from the left edge ends 13 from the right.
    out.title = mirrored(direction, out.card, title);
    out.chip = mirrored(direction, out.card, chipBox);
    out.stores = mirrored(direction, out.card, stores);
    out.users = mirrored(direction, out.card, users);
    out.amounts = mirrored(direction, out.card, amounts);
    return out;
}

QSize TransferListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = view_->viewport()->width();
    const TransferListCard card = index.data(TransferListCard::role).value<TransferListCard>();
    return {width, layout(card, QRect(0, 0, width, 0), view_->layoutDirection()).height};
}

void TransferListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TransferListCard card = index.data(TransferListCard::role).value<TransferListCard>();
    const Qt::LayoutDirection direction = option.direction;
    const Layout laid = layout(card, option.rect, direction);
    QPainter &p = *painter;
    // The view uses the same painter for its other items, so the hint, font and pen set here are
    // undone by the restore at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(laid.card).adjusted(0.5, 0.5, -0.5, -0.5);
    // Cards cast their soft shadow on the light palettes only.
    if (!QelTheme::current().dark)
        p.fillPath(CardShape{radius}.path(frame.translated(0, 1.5)), C::shadowNear());
    // Painted after the shadow, which lies 1.5 lower and so shows along the bottom edge, and
    // before the texts, which it would cover.
    const QPainterPath shape = CardShape{radius}.path(frame);
    card_list::paintGround(p, shape, option.state);

    titleText(card, direction).paint(p, laid.title);
    paintChip(p, laid.chip, card.chip, card.pending ? C::accent() : C::muted());
    mutedText(card.stores, direction).paint(p, laid.stores);
    mutedText(card.users, direction).paint(p, laid.users);
    amountsText(card, direction).paint(p, laid.amounts);
    p.restore();
}
