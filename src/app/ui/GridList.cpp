/*
 * Shows rows as painted cells by setting a thin model and a delegate between QListView and the
 * functions in Rows. The model forwards the count and keys, and the painter asks for a row's cells
 * each time it draws that row; both refer to the list's rows_, not to copies. For a tap,
 * mouseReleaseEvent() notes the position and the clicked handler turns it into a row and a column.
 * cellRect() repeats the painter's column arithmetic, so the two must change together.
 */
#include "ui/GridList.h"

#include "ui/ListViewLook.h"
#include "ui/StarRow.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QAbstractListModel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

class GridList::Model : public QAbstractListModel {
public:
    Model(const Rows &rows, QObject *parent) : QAbstractListModel(parent), rows_(rows) {}

    // The list is flat: only the invalid root index has children.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_.count(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::UserRole && index.isValid())
            return rows_.key(index.row());
        return {};
    }

    // The rows have already changed outside the model, so nothing happens between the two calls;
    // the reset makes the view ask for everything again and drops its selection and current index.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const Rows &rows_;
};

class GridList::Painter : public QStyledItemDelegate {
public:
    Painter(const QList<double> &widths, qreal rowHeight, const Rows &rows, QObject *parent)
        : QStyledItemDelegate(parent), widths_(widths), rowHeight_(rowHeight), rows_(rows)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), int(std::ceil(rowHeight_))};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(option.rect, rows_.ground ? rows_.ground(row) : row % 2 ? C::bg() : C::coat());
        p->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), C::lineSoft());
        // The bottom pixel line belongs to the divider, so the cells end one pixel above it.
        const QRect inner = option.rect.adjusted(padding, 0, -padding, -1);
        const QList<int> sizes = StarRow::split(widths_, inner.width());
        const QList<GridCell> cells = rows_.cells(row);
        const bool rtl = option.direction == Qt::RightToLeft;
        int offset = 0;
        qsizetype column = 0;
        for (qsizetype i = 0; column < sizes.size() && i < cells.size(); ++i) {
            int width = 0;
            // A covered column also brings in the gap before it: a span of 2 over columns of 80
            // and 60 is 140 plus one gap wide. A span below 1 counts as 1, and one that runs past
            // the last column stops there.
            for (int covered = 0; covered < std::max(cells[i].span, 1) && column < sizes.size(); ++covered, ++column)
                width += (covered ? StarRow::gap : 0) + sizes[column];
            // QRect::right() is the last pixel inside, so 1 is added to reach the edge. With right
            // at 299, offset 0 and width 80, a right-to-left cell starts at 220.
            const int x = rtl ? inner.right() + 1 - offset - width : inner.left() + offset;
            paintCell(*p, QRect(x, inner.top(), width, inner.height()), cells[i], option.direction);
            offset += width + StarRow::gap;
        }
        p->restore();
    }

private:
    // An icon wins over any texts in the cell. Texts are measured before the first one is painted,
    // because the start of the stack depends on their total height.
    static void paintCell(QPainter &p, const QRect &box, const GridCell &cell, Qt::LayoutDirection direction)
    {
        if (box.width() <= 0)
            return;
        if (cell.icon) {
            const QColor colour = cell.iconColor ? cell.iconColor() : C::muted();
            const TextPainter glyph{QString::fromUcs4(&*cell.icon, 1), T::symbol(20, colour), {}, 1, false,
                                    Qt::AlignHCenter | Qt::AlignTop, direction};
            const qreal h = glyph.heightFor(box.width());
            glyph.paint(p, QRectF(box.left(), box.center().y() + 0.5 - h / 2, box.width(), h));
            return;
        }
        QList<TextPainter> texts;
        QList<qreal> heights;
        qreal total = 0;
        for (const GridText &text : cell.texts) {
            // An empty text takes no height, so the remaining ones stay centred.
            if (text.text.isEmpty())
                continue;
            const Qt::Alignment align = (text.centred ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignTop;
            texts << TextPainter{text.text, text.style, text.icon,
                                 text.maxLines, true, align, text.direction.value_or(direction)};
            heights << texts.last().heightFor(box.width());
            total += heights.last();
        }
        // The half turns the centre pixel into the middle of the box: for a top of 0 and a height
        // of 43 it is 21.5, and texts of 16 and 14 start at 6.5.
        qreal y = box.center().y() + 0.5 - total / 2;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            texts[i].paint(p, QRectF(box.left(), y, box.width(), heights[i]));
            y += heights[i];
        }
    }

    QList<double> widths_;
    qreal rowHeight_;
    const Rows &rows_;
};

// rows_ is declared before model_ and so is filled first; the model and the painter must be given
// the member, as the parameter has been moved from.
GridList::GridList(const QString &id, const QList<double> &widths, qreal rowHeight, Rows rows, QWidget *parent)
    : QListView(parent), rows_(std::move(rows)), widths_(widths), model_(new Model(rows_, this))
{
    setObjectName(id);
    setModel(model_);
    setItemDelegate(new Painter(widths, rowHeight, rows_, this));
    listViewLook(this);
    // The clicked signal carries an index but no position, so the column is worked out from
    // released_.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        emit rowTapped(index.row());
        emit cellTapped(index.row(), cellAt(visualRect(index), released_));
    });
    QelTheme::follow(this, [this] { viewport()->update(); });
}

void GridList::reload() { model_->reload(); }

// Asks for keys row by row until one matches, so the cost grows with the list and the first of two
// equal keys wins.
int GridList::rowOfKey(const QString &key) const
{
    const int count = rows_.count();
    for (int row = 0; row < count; ++row)
        if (rows_.key(row) == key)
            return row;
    return -1;
}

QRect GridList::rectOfKey(const QString &key) const
{
    const int row = rowOfKey(key);
    return row < 0 ? QRect() : visualRect(model_->index(row));
}

QRect GridList::cellRectOfKey(const QString &key, int cell) const
{
    const QRect row = rectOfKey(key);
    return row.isEmpty() ? QRect() : cellRect(row, cell);
}

// Works on single columns and knows nothing of spans: inside a cell that covers two columns it
// still gives the rectangle of one. A column number out of range gives an empty rectangle.
QRect GridList::cellRect(const QRect &row, int cell) const
{
    const QRect inner = row.adjusted(padding, 0, -padding, -1);
    const QList<int> sizes = StarRow::split(widths_, inner.width());
    if (cell < 0 || cell >= sizes.size())
        return {};
    int offset = 0;
    for (int i = 0; i < cell; ++i)
        offset += sizes[i] + StarRow::gap;
    const int x = layoutDirection() == Qt::RightToLeft ? inner.right() + 1 - offset - sizes[cell] : inner.left() + offset;
    return {x, inner.top(), sizes[cell], inner.height()};
}

// Gives -1 for a point in the side padding, in a gap between columns or on the divider, and
// cellTapped() passes that on.
int GridList::cellAt(const QRect &row, const QPoint &at) const
{
    for (int cell = 0; cell < widths_.size(); ++cell)
        if (cellRect(row, cell).contains(at))
            return cell;
    return -1;
}

void GridList::mouseReleaseEvent(QMouseEvent *event)
{
    // Must be stored before the base call, which emits clicked and so runs the handler that reads
    // it.
    released_ = event->position().toPoint();
    QListView::mouseReleaseEvent(event);
}
