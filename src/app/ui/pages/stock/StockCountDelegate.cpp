/*
 * Paints the rows of a stock count and lays a number box over the quantity field while it is
 * edited. paint() has cellsOf() build the row's cells from the model each time and passes them to
 * the LinePainter. The same painter gives the editor its height and rectangle, which keeps the box
 * on top of the painted field.
 */
#include "ui/pages/stock/StockCountDelegate.h"

#include "core/Fmt.h"
#include "ui/ListLayout.h"
#include "ui/NumBox.h"
#include "ui/pages/stock/StockCountModel.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QPainter>

// The entries follow the order of the Cell enum, as do the cells built in cellsOf(); the three
// must change together.
const QList<double> StockCountDelegate::widths{2.2, 0.95, 1.15, -34};

StockCountDelegate::StockCountDelegate(const StockCountModel *model, QObject *parent)
    : QStyledItemDelegate(parent), model_(model), painter_(LinePainter::Look{.widths = widths, .height = 60})
{
}

QList<LineCell> StockCountDelegate::cellsOf(int row) const
{
    const CountRowShown &shown = model_->rowAt(row);
    const CountLine &line = shown.line;
    return {
        LineCell{.texts = {{line.name, T::reg(12, C::ink()), 2},
                           {subText(line.num, line.code), T::reg(10, C::muted()), 1}}},
        LineCell{.texts = {{balanceText(line), T::reg(11.5, balColor(line.balance)), 1, true, Qt::LeftToRight}}},
        LineCell{.kind = LineCell::Kind::Field, .field = shown.qtyText},
        LineCell{.kind = LineCell::Kind::Button, .icon = Sym::bin, .danger = true},
    };
}

QColor StockCountDelegate::balColor(double x)
{
    if (x > 0)
        return C::success();
    if (x < 0)
        return C::danger();
    return C::muted();
}

QString StockCountDelegate::balanceText(const CountLine &line)
{
    // A balance that is not live gets the ≈ sign in front, so a 5 of that kind reads ≈5.
    return (line.balanceLive ? QString() : QStringLiteral("≈")) + Fmt::n(line.balance);
}

QString StockCountDelegate::subText(const QString &num, const QString &code)
{
    return list_layout::dotted({num, code});
}

void StockCountDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter_.paint(*painter, option.rect, cellsOf(index.row()), index.row() % 2 == 1, option.direction);
}

QSize StockCountDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), painter_.look().height};
}

QWidget *StockCountDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    // The editor is named after the line's mid and not its row, so the name stays with the item
    // when rows shift.
    const qint64 mid = model_->rowAt(index.row()).line.mid;
    return new NumBox(QStringLiteral("jr.qty.%1").arg(mid),
                      NumBox::Look{.height = qreal(painter_.look().fieldHeight), .centred = true}, parent);
}

void StockCountDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The cast relies on createEditor(), which makes nothing but a NumBox.
    static_cast<NumBox *>(editor)->setText(model_->rowAt(index.row()).qtyText);
}

// The base class would write the editor's value into the model here; the empty body prevents that
// second way of committing.
void StockCountDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void StockCountDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setGeometry(painter_.controlRect(option.rect, Qty, LineCell::Kind::Field, option.direction));
}

// The base filter commits or closes the editor on keys such as Tab, Enter and Escape and on loss
// of focus. Returning false leaves those events to the box itself.
bool StockCountDelegate::eventFilter(QObject *, QEvent *) { return false; }
