/*
 * Draws each visit of the log as a card and reports clicks on its location text. layoutOf()
 * computes the rectangles for sizeHint(), paint() and editorEvent(), so row height, drawing and
 * click area agree as long as all three keep using it. The text builders serve both measuring and
 * painting, for the same reason. Parts a row lacks keep an empty rectangle, which painting and
 * clicking take as absent.
 */
#include "ui/pages/service/VisitLogDelegate.h"

#include "core/L.h"
#include "ui/Glyph.h"
#include "ui/pages/service/VisitLogModel.h"
#include "ui/pages/service/VisitsPage.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal visitLogDelegateLineGap = 6;
constexpr qreal typeGap = 10;
constexpr qreal tagPadX = 8;
constexpr qreal tagPadY = 3;

// The cast is unchecked, so the view has to use a VisitLogModel directly; with a proxy model in
// between it would be invalid.
const VisitRow &rowOf(const QModelIndex &index)
{
    return static_cast<const VisitLogModel *>(index.model())->rowAt(index.row());
}

// Splits a leading glyph from the text so that it is painted as an icon. A maxLines of 0 also
// turns eliding off.
TextPainter text(const QString &source, const TextStyle &style, Qt::LayoutDirection direction, int maxLines = 0)
{
    const GlyphLead split = Glyph::lead(source);
    TextPainter p;
    p.text = split.rest;
    p.icon = split.icon;
    p.style = style;
    p.maxLines = maxLines;
    p.elide = maxLines > 0;
    p.direction = direction;
    return p;
}

// A rect at the start of a line, as wide as its text.
QRectF atStart(const QRectF &line, qreal width, Qt::LayoutDirection direction)
{
    // The width is capped at the line's own, so text of 400 in a line of 300 gets 300 and stays
    // inside the card.
    const qreal w = std::min(width, line.width());
    return direction == Qt::RightToLeft ? QRectF(line.right() - w, line.top(), w, line.height())
                                        : QRectF(line.left(), line.top(), w, line.height());
}

}

VisitLogDelegate::VisitLogDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

TextPainter VisitLogDelegate::nameText(const VisitRow &row, Qt::LayoutDirection direction)
{
    return text(row.js.s(u"Name"), T::bold(14), direction, 2);
}

TextPainter VisitLogDelegate::typeText(const VisitRow &row, Qt::LayoutDirection direction)
{
    return text(VisitsPageState::typeName(row.state()), T::semi(C::accent(), 12.5), direction, 1);
}

TextPainter VisitLogDelegate::whenText(const VisitRow &row, Qt::LayoutDirection direction)
{
    return text(QStringLiteral("🕒 ") + L::ltr(row.vDate().value_or(QString())), T::reg(12, C::muted()), direction, 1);
}

TextPainter VisitLogDelegate::tagText(Qt::LayoutDirection direction)
{
    return text(L::t(QStringLiteral("vis.pendingTag")), T::semi(C::amber(), 11.5), direction, 1);
}

TextPainter VisitLogDelegate::noteText(const VisitRow &row, Qt::LayoutDirection direction)
{
    return text(row.note().value_or(QString()), T::reg(13), direction, 4);
}

TextPainter VisitLogDelegate::locationText(const VisitRow &row, Qt::LayoutDirection)
{
    // Coordinates read left to right in every language.
    TextPainter p =
        text(QStringLiteral("📍 ") + row.location().value_or(QString()), T::semi(C::accent(), 12.5), Qt::LeftToRight, 1);
    return p;
}

// Stacks the parts from top to bottom, with y as the top of the next one. Only the left, top and
// width of rowRect are read; the height is a result.
VisitLogDelegate::Layout VisitLogDelegate::layoutOf(const VisitRow &row, const QRectF &rowRect,
                                                    Qt::LayoutDirection direction)
{
    Layout l;
    // The floor of 40 keeps widths positive in a very narrow view: the type then takes at most 20,
    // and the name still has 40 - 20 - 10 = 10.
    const qreal inner = std::max<qreal>(40, rowRect.width() - 2 * padding);
    const qreal left = rowRect.left() + padding;
    qreal y = rowRect.top() + padding;

    const TextPainter type = typeText(row, direction);
    // The type takes at most half the line. With inner at 300 and a natural width of 200 it gets
    // 150, leaving 300 - 150 - 10 = 140 for the name.
    const qreal typeW = std::min(type.naturalSize().width(), inner / 2);
    const TextPainter name = nameText(row, direction);
    const qreal nameW = inner - typeW - typeGap;
    const qreal nameH = name.heightFor(nameW);
    const QRectF firstLine(left, y, inner, nameH);
    l.name = atStart(firstLine, nameW, direction);
    const QRectF typeLine(left, y, inner, type.lineHeight());
    // The type sits at the end of the line, opposite the name: on the left in right-to-left
    // layouts, otherwise on the right.
    l.type = direction == Qt::RightToLeft ? QRectF(typeLine.left(), y, typeW, typeLine.height())
                                          : QRectF(typeLine.right() - typeW, y, typeW, typeLine.height());
    // The name may wrap to two lines, so its height, not that of the one-line type, decides where
    // the next part starts.
    y += nameH + visitLogDelegateLineGap;

    const TextPainter when = whenText(row, direction);
    l.when = QRectF(left, y, inner, when.lineHeight());
    y += l.when.height() + visitLogDelegateLineGap;

    if (VisitLogModel::isPending(row)) {
        const TextPainter tag = tagText(direction);
        // The pill is the text plus padding on both sides; paint() takes the same padding off
        // again to place the text.
        const QSizeF size = tag.naturalSize() + QSizeF(2 * tagPadX, 2 * tagPadY);
        l.tag = atStart(QRectF(left, y, inner, size.height()), size.width(), direction);
        y += size.height() + visitLogDelegateLineGap;
    }
    if (VisitLogModel::hasNote(row)) {
        const TextPainter note = noteText(row, direction);
        l.note = QRectF(left, y, inner, note.heightFor(inner));
        y += l.note.height() + visitLogDelegateLineGap;
    }
    if (VisitLogModel::hasLocation(row)) {
        const TextPainter location = locationText(row, direction);
        // The rectangle is only as wide as the text, so a click beside it does not count. It still
        // starts on the side the layout direction gives, although the coordinates run left to
        // right.
        l.location = atStart(QRectF(left, y, inner, location.lineHeight()), location.naturalSize().width(), direction);
        y += l.location.height() + visitLogDelegateLineGap;
    }
    // Each part has added a line gap below itself, so the last one is taken back in favour of the
    // bottom padding.
    y += padding - visitLogDelegateLineGap;
    l.card = QRectF(rowRect.left(), rowRect.top(), rowRect.width(), y - rowRect.top());
    // The gap between cards belongs to the row but not to the card's rectangle. Rounding up keeps
    // the later conversion to int from cutting off a fraction: 90.3 becomes 91.
    l.height = std::ceil(l.card.height() + gap);
    return l;
}

QSize VisitLogDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // Wrapping depends on the width, so the viewport's real width is preferred to option.rect,
    // which may not be set yet when sizes are asked for.
    const qreal width = view ? view->viewport()->width() : option.rect.width();
    const Layout l = layoutOf(rowOf(index), QRectF(0, 0, width, 0), option.direction);
    return {int(width), int(l.height)};
}

void VisitLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const VisitRow &row = rowOf(index);
    const Qt::LayoutDirection direction = option.direction;
    const Layout l = layoutOf(row, option.rect, direction);
    // The view uses the same painter for other rows, so the pen and render hint set here have to
    // be undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset keeps the one-pixel outline wholly within the card's rectangle.
    const QPainterPath card = CardShape{radius}.path(l.card.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->fillPath(card, C::coat());
    painter->setPen(QPen(C::line(), 1));
    painter->drawPath(card);

    nameText(row, direction).paint(*painter, l.name);
    TextPainter type = typeText(row, direction);
    // typeText() sets no alignment, so the trailing one is added here to hold the text against the
    // card's end.
    type.alignment = Qt::AlignTrailing | Qt::AlignTop;
    type.paint(*painter, l.type);
    whenText(row, direction).paint(*painter, l.when);
    if (!l.tag.isEmpty()) {
        const QPainterPath pill = CardShape{l.tag.height() / 2}.path(l.tag);
        painter->fillPath(pill, C::amberSoft());
        tagText(direction).paint(*painter, l.tag.adjusted(tagPadX, tagPadY, -tagPadX, -tagPadY));
    }
    if (!l.note.isEmpty())
        noteText(row, direction).paint(*painter, l.note);
    if (!l.location.isEmpty())
        locationText(row, direction).paint(*painter, l.location);
    painter->restore();
}

bool VisitLogDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // Only the release counts, so a press alone does not open a location.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Laid out from option.rect as in paint(), which puts the rectangle in the same coordinates as
    // the mouse position.
    const Layout l = layoutOf(rowOf(index), option.rect, option.direction);
    if (mouse->button() != Qt::LeftButton || l.location.isEmpty() || !l.location.contains(mouse->position()))
        return false;
    emit locationTapped(index.row());
    // True marks the event as handled; clicks elsewhere return false and stay with the view.
    return true;
}
