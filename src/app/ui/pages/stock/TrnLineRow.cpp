/*
 * Builds one table row for a transfer line, with its set of cells fixed at construction by the
 * shape. A composing row gets editable cells, another gets sent figures and a delivered field, and
 * both sets fill the same five columns. Typed text and clicks leave as signals. The row keeps no
 * copy of the line, so new figures come back in through the setters and a changed unit through
 * showItem.
 */
#include "ui/pages/stock/TrnLineRow.h"

#include "core/Fmt.h"
#include "ui/EmptyLayout.h"
#include "ui/IcText.h"
#include "ui/NumBox.h"
#include "ui/SoftButton.h"
#include "ui/StarRow.h"
#include "ui/ListLayout.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QString keyOf(const char *prefix, int index) { return QString::fromLatin1(prefix) + QString::number(index); }

IcText *amount(const QString &text, const QString &id = {})
{
    auto *cell = new IcText(text, IcText::Look{.style = [] { return T::reg(12, C::ink()); },
                                               .direction = Qt::LeftToRight,
                                               .maxLines = 1,
                                               .centred = true});
    cell->setObjectName(id);
    return cell;
}

NumBox *numField(const QString &id, bool readOnly, const QString &text)
{
    auto *field = new NumBox(id, NumBox::Look{.height = 36, .fontSize = 13, .centred = true, .readOnly = readOnly});
    field->setText(text);
    return field;
}

}

// One entry for the item cell and four for the cells of composeCells or receiveCells; the last has
// the width of the remove button.
const QList<double> TrnLineRow::widths{2, 1, 1, 1, -30};

TrnLineRow::TrnLineRow(const TrnLine &line, const Shape &shape, QWidget *parent)
    : QWidget(parent), odd_(shape.odd), shape_(shape), item_(new QWidget)
{
    // The item cell sits in a holder of its own, so that showItem can replace it while the other
    // cells keep their typed text and focus.
    auto *holder = new QVBoxLayout(item_);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(itemCell(line, shape));
    QList<QWidget *> cells{item_};
    cells += shape.composing ? composeCells(line, shape) : receiveCells(line, shape);
    auto *row = new QVBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(new StarRow(widths, cells));
    // paintEvent reads its colours at each paint, so a repaint is enough to take up a new theme.
    QelTheme::follow(this, [this] { update(); });
}

void TrnLineRow::showItem(const TrnLine &line)
{
    // The stored shape keeps the row's index and mode, so the new chip has the same id as the old
    // one.
    QLayout *holder = item_->layout();
    emptyLayoutLater(holder);
    holder->addWidget(itemCell(line, shape_));
}

bool TrnLineRow::unitChip(const TrnLine &line)
{
    // Units not yet read give no chip even when the line names one; two units and the name "box"
    // give one, two units and a blank name do not.
    return line.units && line.units->size() > 1 && !line.unitName.trimmed().isEmpty();
}

QWidget *TrnLineRow::itemCell(const TrnLine &line, const Shape &shape)
{
    auto *cell = new QWidget;
    auto *texts = new QVBoxLayout(cell);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(
        new IcText(line.name, IcText::Look{.style = [] { return T::reg(12, C::ink()); }, .maxLines = 2, .ellipsis = true}));
    // The unit name goes either on the chip or into the small text beside the number, so it does
    // not show twice.
    const bool chip = shape.composing && unitChip(line);
    const QString sub = list_layout::dotted({line.num, chip ? QString() : line.unitName});
    auto *under = new QHBoxLayout;
    under->setSpacing(6);
    if (!sub.isEmpty())
        under->addWidget(new IcText(
            sub, IcText::Look{.style = [] { return T::reg(10, C::muted()); }, .maxLines = 1, .ellipsis = true}));
    if (chip) {
        auto *unit = new SoftButton(line.unitName + QStringLiteral(" ▾"), keyOf("trn.unit.", shape.index),
                                    SoftButton::Look{.height = 24, .fontSize = 11, .side = 8});
        connect(unit, &QAbstractButton::clicked, this, &TrnLineRow::unitClicked);
        under->addWidget(unit);
    }
    under->addStretch(1);
    texts->addLayout(under);
    return cell;
}

QList<QWidget *> TrnLineRow::composeCells(const TrnLine &line, const Shape &shape)
{
    qty_ = numField(keyOf("trn.qty.", shape.index), false, Fmt::upTo(line.qty));
    auto *price = numField(keyOf("trn.price.", shape.index), shape.priceLocked, Fmt::upTo(line.price));
    total_ = amount(Fmt::n(line.qty * line.price), keyOf("trn.total.", shape.index));
    auto *remove = new SoftButton(QString(), keyOf("trn.rm.", shape.index),
                                  SoftButton::Look{.icon = Sym::bin, .width = 30, .height = 30, .danger = true});
    connect(qty_, &NumBox::edited, this, &TrnLineRow::qtyEdited);
    connect(price, &NumBox::edited, this, &TrnLineRow::priceEdited);
    connect(remove, &QAbstractButton::clicked, this, &TrnLineRow::removeClicked);
    return {qty_, price, total_, remove};
}

QList<QWidget *> TrnLineRow::receiveCells(const TrnLine &line, const Shape &shape)
{
    delivered_ = numField(keyOf("trn.del.", shape.index), !shape.receiving, Fmt::upTo(line.delivered));
    connect(delivered_, &NumBox::edited, this, &TrnLineRow::deliveredEdited);
    // The empty widget fills the column that holds the remove button in a composing row.
    return {amount(Fmt::n(line.qty)), amount(Fmt::n(line.price)), delivered_, new QWidget};
}

void TrnLineRow::setQtyText(const QString &text)
{
    // The field exists in composing rows alone; in the others the call does nothing.
    if (qty_)
        qty_->setText(text);
}

void TrnLineRow::setDeliveredText(const QString &text)
{
    if (delivered_)
        delivered_->setText(text);
}

void TrnLineRow::setTotal(double total)
{
    if (total_)
        total_->setSource(Fmt::n(total));
}

void TrnLineRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), odd_ ? C::bg() : C::coat());
    // Drawn after the ground, which would otherwise cover it: in a row 48 high it takes the pixel
    // row at y 47.
    p.fillRect(QRect(0, height() - 1, width(), 1), C::lineSoft());
}
