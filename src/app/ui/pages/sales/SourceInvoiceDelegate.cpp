/*
 * Measures and paints the invoice cards from one shared calculation. The small text builders fix
 * each part's font and alignment, layout() measures them and places the rectangles, and both
 * sizeHint() and paint() go through it, so the height a row asks for matches what is drawn in it.
 * The row itself comes from a SourceInvoiceModel; with a model of another class a row has no
 * height and stays unpainted.
 */
#include "ui/pages/sales/SourceInvoiceDelegate.h"

#include "ui/CardListView.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "net/SourceInvoiceRow.h"
#include "ui/pages/sales/SourceInvoiceModel.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

constexpr int gapBetween = 4;
constexpr int paddingX = 12;
constexpr int paddingY = 10;
constexpr int lineGap = 2;
constexpr int totalGap = 8;
constexpr qreal radius = 14;

TextPainter titleText(const SourceInvoiceRow &row, Qt::LayoutDirection direction)
{
    TextPainter painter{SourceInvoiceDelegate::titleOf(row), T::bold(13.5, C::ink()), std::nullopt, 1, false};
    painter.direction = direction;
    painter.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    return painter;
}

TextPainter customerText(const SourceInvoiceRow &row, Qt::LayoutDirection direction)
{
    TextPainter painter{row.csName().value_or(QString()), T::reg(12, C::muted()), std::nullopt, 1, true};
    painter.direction = direction;
    painter.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    return painter;
}

// layout() gives the total a rectangle of its own width, already mirrored, so plain left alignment
// serves both directions. That rectangle spans both text lines, which centres the total against
// them.
TextPainter totalText(const SourceInvoiceRow &row)
{
    TextPainter painter{Fmt::n(row.total()), T::bold(13.5, C::accent()), std::nullopt, 1, false};
    painter.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return painter;
}

}

SourceInvoiceDelegate::SourceInvoiceDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view) {}

// A missing number or date leaves its place empty, while "#" and the dash stay.
QString SourceInvoiceDelegate::titleOf(const SourceInvoiceRow &row)
{
    return QStringLiteral("#") + row.iNum().value_or(QString()) + QStringLiteral(" — ")
        + L::ltr(row.iDate().value_or(QString()));
}

// Reads only the item's left, top and width, never its height, so sizeHint() can pass a height of
// 0. With text lines of 17 and 15 the texts take 34, the card 34 + 22 = 56 and the row 56 + 8 =
// 64.
SourceInvoiceDelegate::Layout SourceInvoiceDelegate::layout(const SourceInvoiceRow &row, const QRect &item,
                                                            Qt::LayoutDirection direction)
{
    Layout out;
    const QRect box = item.adjusted(0, gapBetween, 0, -gapBetween);
    const int left = box.left() + paddingX + 1, width = std::max(1, box.width() - 2 * (paddingX + 1));
    const int top = box.top() + paddingY + 1;
    const int titleHeight = int(std::ceil(titleText(row, direction).lineHeight()));
    const int customerHeight = int(std::ceil(customerText(row, direction).lineHeight()));
    const int textsHeight = titleHeight + lineGap + customerHeight;
    const int totalWidth = int(totalText(row).naturalSize().width());
    // In an item 400 wide the inner width is 374; a total of 60 leaves 374 - 60 - 8 = 306 for the
    // texts. The floor of 1 keeps the width positive in a very narrow view.
    const int textsWidth = std::max(1, width - totalWidth - totalGap);

    out.card = QRect(box.left(), box.top(), box.width(), textsHeight + 2 * (paddingY + 1));
    out.height = out.card.height() + 2 * gapBetween;
    // The rectangles are worked out left to right, then mirrored inside the card. In a card 400
    // wide from 0, a title at 13 with width 306 moves to 400 - 13 - 306 = 81 when the direction is
    // right to left.
    out.title = QStyle::visualRect(direction, out.card, QRect(left, top, textsWidth, titleHeight));
    out.customer =
        QStyle::visualRect(direction, out.card, QRect(left, top + titleHeight + lineGap, textsWidth, customerHeight));
    out.total = QStyle::visualRect(direction, out.card, QRect(left + width - totalWidth, top, totalWidth, textsHeight));
    return out;
}

QSize SourceInvoiceDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *invoices = qobject_cast<const SourceInvoiceModel *>(index.model());
    const int width = view_->viewport()->width();
    if (!invoices)
        return {width, 0};
    return {width, layout(invoices->invoice(index.row()), QRect(0, 0, width, 0), view_->layoutDirection()).height};
}

void SourceInvoiceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *invoices = qobject_cast<const SourceInvoiceModel *>(index.model());
    if (!invoices)
        return;
    const SourceInvoiceRow &row = invoices->invoice(index.row());
    const Qt::LayoutDirection direction = option.direction;
    const Layout laid = layout(row, option.rect, direction);
    QPainter &p = *painter;
    // The view's painter goes on to the other rows, so the render hint must not outlive this card.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the shape's edges on pixel centres.
    const QPainterPath shape = CardShape{radius}.path(QRectF(laid.card).adjusted(0.5, 0.5, -0.5, -0.5));
    card_list::paintGround(p, shape, option.state);
    titleText(row, direction).paint(p, laid.title);
    customerText(row, direction).paint(p, laid.customer);
    totalText(row).paint(p, laid.total);
    p.restore();
}
