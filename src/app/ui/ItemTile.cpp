/*
 * Paints one catalogue item per grid cell and turns a tap on it into a callback. The heights of
 * the text bands are added up first, the picture gets the rest of the tile, and the texts then
 * follow below it from top to bottom. Painting and tapping both go through tileRect, so the area
 * drawn and the area offered for taps agree. setCell has to be called before the view asks for
 * sizes.
 */
#include "ui/ItemTile.h"

#include "ui/Badge.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogPicture.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal radius = 14;
constexpr qreal inset = 8;
constexpr qreal textSide = 10;
constexpr qreal badgeInset = 6;
constexpr qreal pictureGap = 6;
constexpr qreal priceGap = 2;

TextPainter line(const QString &text, const TextStyle &style, int lines, Qt::LayoutDirection direction)
{
    return TextPainter{text, style, {}, lines, true, Qt::AlignLeading | Qt::AlignTop, direction};
}

// Paints the text in a band of `lines` line heights and answers the band's bottom, so every
// tile keeps its lines in the same places whatever its texts.
qreal paintBand(QPainter &painter, const TextPainter &text, qreal left, qreal top, qreal width, int lines)
{
    const qreal bandHeight = text.lineHeight() * lines;
    text.paint(painter, QRectF(left, top, width, bandHeight));
    return top + bandHeight;
}

}

ItemTile::ItemTile(const CatalogModel *model, Action onTap, Action onNeedImage, QObject *parent)
    : QStyledItemDelegate(parent), model_(model), onTap_(std::move(onTap)), onNeedImage_(std::move(onNeedImage))
{
}

// Half the gap comes off each side, so neighbours end up a whole gap apart: a cell 180 wide gives
// a tile 172 wide, 4 in from each edge.
QRect ItemTile::tileRect(const QRect &cell) { return cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2); }

QSize ItemTile::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const { return cell_; }

void ItemTile::paintPicture(QPainter &painter, const QRectF &area, const PosItemVm &vm) const
{
    const QPixmap picture = CatalogPicture::of(vm.img());
    if (picture.isNull()) {
        CatalogPicture::paintPlaceholder(painter, area, 40);
        return;
    }
    CatalogPicture::paintFitted(painter, area, picture);
}

void ItemTile::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row is used on model_ directly, so the view must show that model itself, with no sorting
    // or filtering proxy between.
    const PosItemVmPtr &vm = model_->vmAt(index.row());
    // Painting is what asks for a picture, so an item asks once it comes into view; repaints ask
    // again until imageRequested() turns true.
    if (!vm->imageRequested() && onNeedImage_)
        onNeedImage_(vm);
    const Qt::LayoutDirection direction = option.direction;
    // Half a pixel in, the 1 pixel outline, centred on its path, fills whole pixels and stays
    // inside the tile.
    const QRectF box = QRectF(tileRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(C::line(), 1));
    painter->setBrush(C::coat());
    painter->drawPath(CardShape{radius}.path(box));

    const TextPainter name = line(vm->name(), T::bold(13), 2, direction);
    const TextPainter code = line(vm->tileCode(), T::reg(11, C::muted()), 1, direction);
    const TextPainter price = line(vm->priceText(), T::bold(14, C::accent()), 1, direction);
    const TextPainter balance = line(vm->balanceText(), T::reg(11, C::muted()), 1, direction);
    // The texts keep their bands at the foot; the picture takes what the tile has left.
    const qreal texts = 2 * name.lineHeight() + code.lineHeight() + priceGap + price.lineHeight() + balance.lineHeight();
    // A box 231 high with 100 of texts leaves 231 - 16 - 6 - 100 = 109; a short cell gives 0, not
    // a negative height. The sum in texts must match the bands painted below, or the last line no
    // longer ends at the lower inset.
    const qreal pictureHeight = std::max(0.0, box.height() - 2 * inset - pictureGap - texts);
    const QRectF picture(box.left() + inset, box.top() + inset, box.width() - 2 * inset, pictureHeight);
    paintPicture(*painter, picture, *vm);

    const qreal left = box.left() + textSide;
    const qreal textWidth = box.width() - 2 * textSide;
    qreal top = picture.bottom() + pictureGap;
    top = paintBand(*painter, name, left, top, textWidth, 2);
    top = paintBand(*painter, code, left, top, textWidth, 1);
    top = paintBand(*painter, price, left, top + priceGap, textWidth, 1);
    paintBand(*painter, balance, left, top, textWidth, 1);

    if (vm->badgeOn()) {
        const QPointF corner = direction == Qt::RightToLeft ? box.topRight() + QPointF(-badgeInset, badgeInset)
                                                            : box.topLeft() + QPointF(badgeInset, badgeInset);
        Badge::paint(*painter, corner, direction, vm->badgeText());
    }
    painter->restore();
}

bool ItemTile::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                           const QModelIndex &index)
{
    const PosItemVmPtr vm = model_->tappedAt(event, index, tileRect(option.rect));
    if (!vm)
        return false;
    if (onTap_)
        onTap_(vm);
    // Handled even when no callback is set, so the view does nothing more with this tap.
    return true;
}
