/*
 * Paints a catalogue row as two bands, badge, list code and name above, unit, price and balance
 * below, with an add square at the end. Band keeps its position in left-to-right terms and mirrors
 * each piece only when placing it, so the width arithmetic is the same in both directions.
 * addRect() serves both the painting and the tap test in editorEvent(), which keeps the drawn
 * square and the touched one equal.
 */
#include "ui/ItemRow.h"

#include "ui/Badge.h"
#include "ui/CatalogModel.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QPainter>
#include <QStyle>

namespace {

constexpr int side = 12;
constexpr int top = 8;
constexpr int gap = 10;

TextPainter text(const QString &shown, const TextStyle &style, int lines, Qt::LayoutDirection direction)
{
    return TextPainter{shown, style, {}, lines, true, Qt::AlignLeading | Qt::AlignVCenter, direction};
}

// Lays pieces out from the reading start of a band, in left-to-right terms, and paints
// each where the direction puts it.
struct Band {
    QPainter &painter;
    QRect row;
    Qt::LayoutDirection direction;
    int x;
    int y;
    int height;

    // Mirrors within the row: with the row from 0 to 299, a piece 50 wide at x 12 lands at 238 in
    // right-to-left.
    QRect place(int width) const { return QStyle::visualRect(direction, row, QRect(x, y, width, height)); }

    void put(const TextPainter &shown, int width)
    {
        shown.paint(painter, place(width));
        x += width;
    }
};

// Rounded up, so a text given its own natural width is not shortened for a lost fraction.
int naturalWidth(const TextPainter &shown) { return int(std::ceil(shown.naturalSize().width())); }

void paintAdd(QPainter &painter, const QRect &box)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(C::accentSoft());
    painter.drawPath(CardShape{10}.path(box));
    const TextStyle glyph = T::symbol(20, C::accent());
    painter.setFont(glyph.font);
    painter.setPen(glyph.color);
    const char32_t plus = Sym::plus;
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&plus, 1));
}

}

ItemRow::ItemRow(const CatalogModel *model, Action onTap, QObject *parent)
    : QStyledItemDelegate(parent), model_(model), onTap_(std::move(onTap))
{
}

// Rows take the view's width; asking for none keeps the list from scrolling sideways.
QSize ItemRow::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return {1, height}; }

QRect ItemRow::addRect(const QRect &row, Qt::LayoutDirection direction)
{
    // right() and bottom() are the last pixels inside the row, hence the 1. In a row from 0 to
    // 299, a square of 36 would start at 252 and leave 12 pixels free after it.
    const QRect logical(row.right() - side - addSide + 1, row.bottom() - top - addSide + 1, addSide, addSide);
    return QStyle::visualRect(direction, row, logical);
}

void ItemRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PosItemVm &vm = *model_->vmAt(index.row());
    const QRect row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(row, vm.alternate() ? C::bg() : C::coat());
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), C::lineSoft());

    // The end is in left-to-right terms too, like Band's x, and is compared with it below.
    const int end = row.right() - side;
    Band first{*painter, row, direction, row.left() + side, row.top() + top, 38};
    if (vm.badgeOn()) {
        const QRect spot = first.place(int(std::ceil(Badge::size(vm.badgeText()).width())));
        // The corner is the badge's reading start, so in right-to-left it is the right edge, one
        // past the last pixel.
        const QPointF corner(direction == Qt::RightToLeft ? spot.right() + 1 : spot.left(),
                             spot.center().y() - Badge::height / 2);
        const QRectF drawn = Badge::paint(*painter, corner, direction, vm.badgeText());
        first.x += int(std::ceil(drawn.width())) + 6;
    }
    if (vm.showListCode()) {
        const TextPainter code = text(vm.listCode(), T::reg(11.5, C::muted()), 1, direction);
        // The code gets at most half of the room left, so a long one cannot push out the name:
        // with 200 free, a code 130 wide is held to 100.
        first.put(code, std::min(naturalWidth(code), (end - first.x) / 2));
    }
    first.put(text(vm.name(), T::bold(13.5), 2, direction), end - first.x);

    const QRect add = addRect(row, direction);
    // The second band takes its top and height from the add square, which centres its texts on the
    // square.
    Band second{*painter, row, direction, row.left() + side, add.top(), addSide};
    const TextPainter unit = text(vm.unitText(), T::reg(12, C::muted()), 1, direction);
    second.put(unit, naturalWidth(unit));
    second.x += gap;
    const TextPainter price = text(vm.priceText(), T::bold(14, C::accent()), 1, direction);
    second.put(price, naturalWidth(price));
    second.x += gap;
    const int addStart = end - addSide - gap;
    // The balance gets what remains before the square; when unit and price have used it up, the
    // width is 0 and not negative.
    second.put(text(vm.balanceText(), T::reg(12, C::muted()), 1, direction), std::max(0, addStart - second.x));
    paintAdd(*painter, add);
    painter->restore();
}

bool ItemRow::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                          const QModelIndex &index)
{
    // The model decides whether the event is a tap on the square. Without an item the event is
    // left unhandled; with one it counts as handled even when no action was given.
    const PosItemVmPtr vm = model_->tappedAt(event, index, addRect(option.rect, option.direction));
    if (!vm)
        return false;
    if (onTap_)
        onTap_(vm);
    return true;
}
