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
    painter.elide = false;
    return painter;
}

int buttonWidth(const QString &label)
{
    return int(buttonText(label, C::ink(), Qt::LeftToRight).naturalSize().width()) + 2 * buttonSide;
}

void paintText(QPainter &p, const TextPainter &painter, const QRect &rect, Qt::Alignment alignment)
{
    if (rect.isEmpty())
        return;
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

// Places a rectangle laid out left to right inside the card, mirrored for right to left.
QRect mirrored(Qt::LayoutDirection direction, const QRect &card, const QRect &logical)
{
    return logical.isEmpty() ? logical : QStyle::visualRect(direction, card, logical);
}

}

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

PendingCardDelegate::Layout PendingCardDelegate::layout(const PendingCard &card, const QRect &item,
                                                        Qt::LayoutDirection direction)
{
    Layout out;
    const QRect box = item.adjusted(sideMargin, gapBetween, -sideMargin, -gapBetween);
    const int left = box.left() + padding, width = std::max(1, box.width() - 2 * padding);
    int y = box.top() + padding;

    const TextPainter total = totalText(card);
    const int totalWidth = int(total.naturalSize().width());
    const int firstHeight = int(std::max(nameText(card, direction).lineHeight(), total.lineHeight()));
    QRect name(left, y, std::max(1, width - totalWidth - 12), firstHeight);
    QRect totalBox(left + width - totalWidth, y, totalWidth, firstHeight);
    y += firstHeight;

    QRect description, note;
    if (!card.description.isEmpty()) {
        const int h = int(descriptionText(card, direction).heightFor(width));
        description = QRect(left, y + lineGap, width, h);
        y += lineGap + h;
    }
    const int timeHeight = int(timeText(card, direction).lineHeight());
    QRect time(left, y + lineGap, width, timeHeight);
    y += lineGap + timeHeight;
    if (card.note != PendingCard::Note::None) {
        const int h = int(noteText(card, direction).heightFor(width));
        note = QRect(left, y + lineGap, width, h);
        y += lineGap + h;
    }

    y += 10;
    int x = left;
    QRect tax, again, post;
    if (card.taxFix) {
        tax = QRect(x, y, buttonWidth(taxLabel()), buttonHeight);
        x = tax.right() + 1 + buttonGap;
    }
    if (card.sendAgain)
        again = QRect(x, y, buttonWidth(againLabel()), buttonHeight);
    if (card.post)
        post = QRect(x, y, buttonWidth(postLabel()), buttonHeight);
    const int deleteWidth = buttonWidth(deleteLabel());
    QRect del(left + width - deleteWidth, y, deleteWidth, buttonHeight);
    y += buttonHeight + padding;

    out.card = QRect(box.left(), box.top(), box.width(), y - box.top());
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

PendingCard PendingCardDelegate::cardOf(const QModelIndex &index) const
{
    // A row without a card (none of the queue's) draws as an empty card.
    return index.data(PendingCard::role).value<PendingCard>();
}

QSize PendingCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = view_->viewport()->width();
    const Layout laid = layout(cardOf(index), QRect(0, 0, width, 0), view_->layoutDirection());
    return {width, laid.height};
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
    const QRectF frame = QRectF(laid.card).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    if (!QelTheme::current().dark)
        p.fillPath(CardShape{radius}.path(frame.translated(0, 1.5)), C::shadowNear());
    const QPainterPath shape = CardShape{radius}.path(frame);
    p.fillPath(shape, C::coat());
    p.setPen(QPen(flagged ? toneColor(card.tone) : C::line(), border));
    p.drawPath(shape);

    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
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
