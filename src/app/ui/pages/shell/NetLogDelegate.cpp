/*
 * Measures and paints the rows of the net log list: path blocks on a rounded band, the heading and
 * the request lines. sizeHint and paint both fetch the row through rowOf, style it through textOf
 * and place it through textBox, so the text is measured at the width it is painted in. The insets
 * in textBox and the extra height in outside belong together and must be changed together.
 */
#include "ui/pages/shell/NetLogDelegate.h"

#include "core/L.h"
#include "ui/pages/shell/NetLogModel.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QAbstractItemView>
#include <QPainter>

namespace {

constexpr int netLogDelegateSide = 12;
constexpr int bandGap = 3;
constexpr int bandPadding = 8;
constexpr int headingTop = 12;
constexpr int entryGap = 3;

TextPainter textOf(const NetLogRow &row)
{
    TextStyle style = T::reg(12, row.fail ? C::danger() : C::muted());
    if (row.kind == NetLogRow::Kind::Heading)
        style = T::bold(13);
    else if (row.kind == NetLogRow::Kind::Path)
        style = T::reg(12.5);
    TextPainter painter{.text = row.text, .style = style, .icon = std::nullopt};
    // The heading is a sentence of the user's language; the figures below it are left to right.
    if (row.kind == NetLogRow::Kind::Heading) {
        painter.direction = L::dir();
        painter.alignment = Qt::AlignLeading | Qt::AlignTop;
        return painter;
    }
    painter.direction = Qt::LeftToRight;
    painter.alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop;
    return painter;
}

// The text's box inside a row of that width: inset from the sides, and below the heading's gap.
QRect textBox(const NetLogRow &row, const QRect &item)
{
    switch (row.kind) {
    case NetLogRow::Kind::Path:
        return item.adjusted(netLogDelegateSide + bandPadding, bandGap + bandPadding, -netLogDelegateSide - bandPadding, -bandGap - bandPadding);
    case NetLogRow::Kind::Heading:
        return item.adjusted(netLogDelegateSide, headingTop, -netLogDelegateSide, 0);
    case NetLogRow::Kind::Entry:
        break;
    }
    return item.adjusted(netLogDelegateSide, entryGap, -netLogDelegateSide, -entryGap);
}

// The height a row needs beyond its text, which must cover the vertical insets of textBox. A path
// block adds 2 * (3 + 8) = 22 and a request 2 * 3 = 6; the heading adds 12 + 3 = 15, of which 3
// stay empty below its text.
int outside(const NetLogRow &row)
{
    switch (row.kind) {
    case NetLogRow::Kind::Path:
        return 2 * (bandGap + bandPadding);
    case NetLogRow::Kind::Heading:
        return headingTop + entryGap;
    case NetLogRow::Kind::Entry:
        break;
    }
    return 2 * entryGap;
}

// Null for an index of another model or a row past the end; sizeHint then gives no height and
// paint draws nothing. The pointer leads into the model's list, so it must not be kept across
// setRows.
const NetLogRow *rowOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const NetLogModel *>(index.model());
    return model && index.row() < model->rowCount() ? &model->row(index.row()) : nullptr;
}

}

NetLogDelegate::NetLogDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view) {}

QSize NetLogDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = view_->viewport()->width();
    const NetLogRow *row = rowOf(index);
    if (!row)
        return {width, 0};
    // Only the width of this box is used, so its height of 100 has no effect. A path row in a
    // viewport 400 wide gets 400 - 2 * (12 + 8) = 360.
    const int textWidth = textBox(*row, QRect(0, 0, width, 100)).width();
    // A very narrow viewport can make the text width zero or negative, hence the minimum of 1.
    return {width, int(textOf(*row).heightFor(std::max(1, textWidth))) + outside(*row)};
}

void NetLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const NetLogRow *row = rowOf(index);
    if (!row)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row->kind == NetLogRow::Kind::Path) {
        const QRectF band = QRectF(option.rect).adjusted(netLogDelegateSide, bandGap, -netLogDelegateSide, -bandGap);
        painter->fillPath(CardShape{10}.path(band), C::coat());
    }
    textOf(*row).paint(*painter, textBox(*row, option.rect));
    painter->restore();
}
