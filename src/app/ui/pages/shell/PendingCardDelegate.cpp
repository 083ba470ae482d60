/*
 * Measures, lays out and paints the card of one queued operation: name and total on the first
 * line, then description, time, note and a row of buttons. lineHeightsOf measures the lines, and
 * both heightOf and layout build on its result through cardHeight, so the size hint and the
 * painted card follow the same sums. layout places the parts left to right and mirrors them at the
 * end. paint draws into those rectangles, and Layout::buttonAt finds the button under a point from
 * them.
 */
#include "ui/pages/shell/PendingCardDelegate.h"

#include "core/L.h"
#include "ui/Glyph.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int sideMargin = 12;
constexpr int gapBetween = 5;
constexpr int padding = 14;
constexpr int lineGap = 6;
constexpr int buttonHeight = 34;
constexpr int buttonGap = 8;
constexpr int buttonSide = 12;
constexpr qreal radius = 16;

QColor toneColor(PendingCard::Tone tone)
{
    switch (tone) {
    case PendingCard::Tone::Refused:
        return C::danger();
    case PendingCard::Tone::Held:
        return C::amber();
    case PendingCard::Tone::Waiting:
        break;
    }
    return C::ink();
}

QColor noteColor(PendingCard::Note note) { return note == PendingCard::Note::Reason ? C::danger() : C::amber(); }

// Glyph::lead splits the string into an icon and the rest, which the painter takes separately.
// Eliding is on only with a line limit above 0.
TextPainter text(const QString &shown, const TextStyle &style, int maxLines, Qt::LayoutDirection direction)
{
    const GlyphLead lead = Glyph::lead(shown);
    TextPainter painter{lead.rest, style, lead.icon, maxLines, maxLines > 0};
    painter.direction = direction;
    return painter;
}

TextPainter nameText(const PendingCard &card, Qt::LayoutDirection direction)
{
    return text(card.name, T::bold(15, toneColor(card.tone)), 1, direction);
}

TextPainter totalText(const PendingCard &card)
{
    TextPainter painter = text(card.total, T::bold(15), 1, Qt::LeftToRight);
    // The box of the total is its natural width cut down to a whole pixel, so with eliding on, an
    // amount could lose digits for want of a fraction of a pixel.
    painter.elide = false;
    return painter;
}

TextPainter descriptionText(const PendingCard &card, Qt::LayoutDirection direction)
{
    return text(card.description, T::reg(13.5), 3, direction);
}

TextPainter timeText(const PendingCard &card, Qt::LayoutDirection direction)
{
    return text(card.timeLine, T::reg(12, C::muted()), 1, direction);
}

TextPainter noteText(const PendingCard &card, Qt::LayoutDirection direction)
{
    return text(card.noteText, T::reg(12.5, noteColor(card.note)), 4, direction);
}

QString taxLabel() { return QStringLiteral("🧮 ") + L::t("pend.fixTax"); }
QString againLabel() { return QStringLiteral("🔄 ") + L::t("pend.sendAgain"); }
QString postLabel() { return QStringLiteral("📤 ") + L::t("pend.post"); }
QString deleteLabel() { return QStringLiteral("🗑 ") + L::t("pend.delete"); }

TextPainter buttonText(const QString &label, const QColor &color, Qt::LayoutDirection direction)
{
    TextPainter painter = text(label, T::semi(color, 13), 1, direction);
    // buttonWidth also cuts the natural width to a whole pixel, and a label should not be
    // shortened for that.
    painter.elide = false;
    return painter;
}

// Only the width is read, so the colour passed here does not matter. A label 60 wide gives a
// button of 60 + 2 * 12 = 84.
int buttonWidth(const QString &label)
{
    return int(buttonText(label, C::ink(), Qt::LeftToRight).naturalSize().width()) + 2 * buttonSide;
}

void paintText(QPainter &p, const TextPainter &painter, const QRect &rect, Qt::Alignment alignment)
{
    // layout leaves an empty rectangle for a part the card lacks, so paint can ask for every part
    // without testing the card again.
    if (rect.isEmpty())
        return;
    // The alignment is set on a copy, as the painter handed in is const.
    TextPainter placed = painter;
    placed.alignment = alignment;
    placed.paint(p, rect);
}

void paintButton(QPainter &p, const QRect &rect, const QString &label, bool filled, const QColor &ink,
                 Qt::LayoutDirection direction)
{
    if (rect.isEmpty())
        return;
    if (filled)
        p.fillPath(CardShape{buttonHeight / 2.0}.path(rect), C::accentSoft());
    paintText(p, buttonText(label, ink, direction), rect, Qt::AlignCenter);
}

// The heights of a card's lines, which alone decide how tall it is; 0 for a line it lacks.
struct LineHeights {
    int first = 0, description = 0, time = 0, note = 0;
};

// The width must be that of the text inside the card, not of the row, because the description and
// the note wrap at it. They are limited to 3 and 4 lines; the other lines are single.
LineHeights lineHeightsOf(const PendingCard &card, int width, Qt::LayoutDirection direction)
{
    LineHeights heights;
    // The name and the total stand side by side, so the taller one sets the height of the line.
    heights.first = int(std::max(nameText(card, direction).lineHeight(), totalText(card).lineHeight()));
    if (!card.description.isEmpty())
        heights.description = int(descriptionText(card, direction).heightFor(width));
    heights.time = int(timeText(card, direction).lineHeight());
    if (card.note != PendingCard::Note::None)
        heights.note = int(noteText(card, direction).heightFor(width));
    return heights;
}

// From the card's top to the top of its buttons.
int aboveButtons(const LineHeights &heights)
{
    // A line the card lacks takes its gap away with it.
    const auto line = [](int height) { return height > 0 ? lineGap + height : 0; };
    // With a first line of 20, a time line of 16 and nothing else this is 14 + 20 + 6 + 16 + 10 =
    // 66. cardHeight then gives 66 + 34 + 14 = 114, and the row takes 124 with the gap of 5 above
    // and below.
    return padding + heights.first + line(heights.description) + lineGap + heights.time + line(heights.note) + 10;
}

int cardHeight(const LineHeights &heights) { return aboveButtons(heights) + buttonHeight + padding; }

// Gives the left, top and width of the text area; the height is left at 0 because the lines decide
// it. A row 400 wide leaves a card of 376 and text of 348. The minimum of 1 keeps the wrapping
// width positive in a very narrow view.
QRect textBox(const QRect &item)
{
    const QRect box = item.adjusted(sideMargin, gapBetween, -sideMargin, -gapBetween);
    return QRect(box.left() + padding, box.top() + padding, std::max(1, box.width() - 2 * padding), 0);
}

// Places a rectangle laid out left to right inside the card, mirrored for right to left.
QRect mirrored(Qt::LayoutDirection direction, const QRect &card, const QRect &logical)
{
    // An absent part stays empty and unmoved. For right to left, a box that starts 14 from the
    // card's left edge ends 14 from its right edge, with its size unchanged.
    return logical.isEmpty() ? logical : QStyle::visualRect(direction, card, logical);
}

}

// The point must be in the same coordinates as the item rectangle given to layout. A button the
// card lacks has an empty rectangle, which contains no point, so it cannot be hit.
PendingCardDelegate::Button PendingCardDelegate::Layout::buttonAt(const QPoint &point) const
{
    if (taxFix.contains(point))
        return Button::TaxFix;
    if (sendAgain.contains(point))
        return Button::SendAgain;
    if (post.contains(point))
        return Button::Post;
    if (del.contains(point))
        return Button::Delete;
    return Button::None;
}

PendingCardDelegate::PendingCardDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view) {}

// Takes the position and width from the item but the height from the card's lines, so the item's
// own height has no influence. y moves down line by line, and the positions stay left to right
// until the mirroring at the end.
PendingCardDelegate::Layout PendingCardDelegate::layout(const PendingCard &card, const QRect &item,
                                                        Qt::LayoutDirection direction)
{
    Layout out;
    const QRect box = item.adjusted(sideMargin, gapBetween, -sideMargin, -gapBetween);
    const QRect text = textBox(item);
    const int left = text.left(), width = text.width();
    const LineHeights heights = lineHeightsOf(card, width, direction);
    int y = text.top();

    const int totalWidth = int(totalText(card).naturalSize().width());
    // The name gets what the total leaves, less a gap of 12: with 348 for the text and a total of
    // 80 it is 256 wide. A total that fills the line still leaves it a width of 1.
    QRect name(left, y, std::max(1, width - totalWidth - 12), heights.first);
    QRect totalBox(left + width - totalWidth, y, totalWidth, heights.first);
    y += heights.first;

    QRect description, note;
    if (heights.description > 0) {
        description = QRect(left, y + lineGap, width, heights.description);
        y += lineGap + heights.description;
    }
    QRect time(left, y + lineGap, width, heights.time);
    y += lineGap + heights.time;
    if (heights.note > 0)
        note = QRect(left, y + lineGap, width, heights.note);

    // The buttons' top comes from aboveButtons, which the card's height is built on too. That is
    // why the note above does not move y on.
    y = box.top() + aboveButtons(heights);
    int x = left;
    QRect tax, again, post;
    if (card.taxFix) {
        tax = QRect(x, y, buttonWidth(taxLabel()), buttonHeight);
        // QRect::right is the last pixel inside, hence the + 1. A button at 26 that is 84 wide
        // ends at 109, and the next one starts at 118.
        x = tax.right() + 1 + buttonGap;
    }
    if (card.sendAgain)
        again = QRect(x, y, buttonWidth(againLabel()), buttonHeight);
    // Shares its x with the button for sending again, which works because PendingCard::of does not
    // set both flags on one card.
    if (card.post)
        post = QRect(x, y, buttonWidth(postLabel()), buttonHeight);
    const int deleteWidth = buttonWidth(deleteLabel());
    // Present on each card and held at the far end of the row, whichever other buttons there are.
    QRect del(left + width - deleteWidth, y, deleteWidth, buttonHeight);

    out.card = QRect(box.left(), box.top(), box.width(), cardHeight(heights));
    out.height = out.card.height() + 2 * gapBetween;
    const QRect frame = out.card;
    out.name = mirrored(direction, frame, name);
    out.total = mirrored(direction, frame, totalBox);
    out.description = mirrored(direction, frame, description);
    out.time = mirrored(direction, frame, time);
    out.note = mirrored(direction, frame, note);
    out.taxFix = mirrored(direction, frame, tax);
    out.sendAgain = mirrored(direction, frame, again);
    out.post = mirrored(direction, frame, post);
    out.del = mirrored(direction, frame, del);
    return out;
}

// Must stay equal to the height layout works out, since the view reserves this much and paint
// draws the other. It passes the inner text width to lineHeightsOf, just as layout does.
int PendingCardDelegate::heightOf(const PendingCard &card, int width, Qt::LayoutDirection direction)
{
    return cardHeight(lineHeightsOf(card, textBox(QRect(0, 0, width, 0)).width(), direction)) + 2 * gapBetween;
}

PendingCard PendingCardDelegate::cardOf(const QModelIndex &index) const
{
    // A row without a card (none of the queue's) draws as an empty card.
    return index.data(PendingCard::role).value<PendingCard>();
}

QSize PendingCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Only the heights of the lines: the widths of the total and the buttons do not change it.
    const int width = view_->viewport()->width();
    return {width, heightOf(cardOf(index), width, view_->layoutDirection())};
}

void PendingCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PendingCard card = cardOf(index);
    const Qt::LayoutDirection direction = option.direction;
    const Layout laid = layout(card, option.rect, direction);
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    const bool flagged = card.tone != PendingCard::Tone::Waiting;
    const qreal border = flagged ? 1.5 : 1;
    // A pen is centred on its path, so half its width is taken off each side to keep the border
    // within the card: 0.75 for a flagged card, 0.5 for a waiting one.
    const QRectF frame = QRectF(laid.card).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    // The shadow is the card's shape moved down by 1.5 and only drawn in light themes. It has to
    // come before the fill, which covers all but its lower edge.
    if (!QelTheme::current().dark)
        p.fillPath(CardShape{radius}.path(frame.translated(0, 1.5)), C::shadowNear());
    const QPainterPath shape = CardShape{radius}.path(frame);
    p.fillPath(shape, C::coat());
    p.setPen(QPen(flagged ? toneColor(card.tone) : C::line(), border));
    p.drawPath(shape);

    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
    // The total sits at the end of the line, which is the left side for right to left.
    // AlignAbsolute keeps that side from being swapped by the text direction.
    const Qt::Alignment end = (direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute
        | Qt::AlignVCenter;
    paintText(p, nameText(card, direction), laid.name, start);
    paintText(p, totalText(card), laid.total, end);
    paintText(p, descriptionText(card, direction), laid.description, Qt::AlignLeading | Qt::AlignTop);
    paintText(p, timeText(card, direction), laid.time, start);
    paintText(p, noteText(card, direction), laid.note, Qt::AlignLeading | Qt::AlignTop);
    paintButton(p, laid.taxFix, taxLabel(), true, C::accent(), direction);
    paintButton(p, laid.sendAgain, againLabel(), true, C::accent(), direction);
    paintButton(p, laid.post, postLabel(), true, C::accent(), direction);
    paintButton(p, laid.del, deleteLabel(), false, C::danger(), direction);
    p.restore();
}
