/*
 * Shows one counted line as a widget: name, number and code, balance, quantity field and delete
 * button. showLine fills all of it and can be called again for another state of the line. The row
 * stores nothing itself; it reports edits, commits and deletion by signals and leaves the rest to
 * its owner.
 */
#include "ui/pages/stock/StockCountRow.h"

#include "core/Fmt.h"
#include "ui/IcText.h"
#include "ui/NumBox.h"
#include "ui/SoftButton.h"
#include "ui/StarRow.h"
#include "ui/ListLayout.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

// One entry for each of the four cells of the row; the 34 of the last equals the width of the
// delete button.
const QList<double> StockCountRow::widths{2.2, 0.95, 1.15, -34};

StockCountRow::StockCountRow(const CountLine &line, QWidget *parent)
    : QWidget(parent), lineId_(line.id),
      name_(new IcText({}, IcText::Look{.style = [] { return T::reg(12, C::ink()); }, .maxLines = 2, .ellipsis = true})),
      sub_(new IcText({}, IcText::Look{.style = [] { return T::reg(10, C::muted()); }, .maxLines = 1, .ellipsis = true})),
      balanceText_(new IcText({}, IcText::Look{.style = [this] { return T::reg(11.5, balColor(shownBalance_)); },
                                               .direction = Qt::LeftToRight,
                                               .maxLines = 1,
                                               .centred = true})),
      qty_(new NumBox(QStringLiteral("jr.qty.%1").arg(line.mid), NumBox::Look{.height = 36, .centred = true})),
      delete_(new SoftButton(QString(), QStringLiteral("jr.del.%1").arg(line.mid),
                             SoftButton::Look{.icon = Sym::bin, .width = 34, .height = 34, .danger = true}))
{
    auto *item = new QWidget;
    auto *texts = new QVBoxLayout(item);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(name_);
    texts->addWidget(sub_);
    auto *row = new QVBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(new StarRow(widths, {item, balanceText_, qty_, delete_}));
    connect(qty_, &NumBox::edited, this, &StockCountRow::qtyEdited);
    // Return commits here and losing focus commits in eventFilter, so one edit may be reported
    // twice and the receiver must accept that.
    connect(qty_->line(), &QLineEdit::returnPressed, this, &StockCountRow::qtyCommitted);
    connect(delete_, &QAbstractButton::clicked, this, &StockCountRow::deleteClicked);
    qty_->line()->installEventFilter(this);
    QelTheme::follow(this, [this] { update(); });
    // The quantity stays empty until the owner calls showLine with its text.
    showLine(line, QString(), false);
}

void StockCountRow::showLine(const CountLine &line, const QString &qtyText, bool odd)
{
    odd_ = odd;
    // Set before the balance text, because the style of that text reads it to choose the colour.
    shownBalance_ = line.balance;
    name_->setSource(line.name);
    const QString sub = subText(line.num, line.code);
    sub_->setSource(sub);
    sub_->setVisible(!sub.isEmpty());
    balanceText_->setSource(balanceText(line));
    qty_->setText(qtyText);
    update();
}

QColor StockCountRow::balColor(double x)
{
    if (x > 0)
        return C::success();
    if (x < 0)
        return C::danger();
    return C::muted();
}

// A balance of 5 that is not live is shown with ≈ in front.
QString StockCountRow::balanceText(const CountLine &line)
{
    return (line.balanceLive ? QString() : QStringLiteral("≈")) + Fmt::n(line.balance);
}

QString StockCountRow::subText(const QString &num, const QString &code) { return list_layout::dotted({num, code}); }

void StockCountRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The whole row is filled first, then the bottom pixel line is drawn over it as the divider.
    p.fillRect(rect(), odd_ ? C::bg() : C::coat());
    p.fillRect(QRect(0, height() - 1, width(), 1), C::lineSoft());
}

bool StockCountRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qty_->line() && event->type() == QEvent::FocusOut)
        emit qtyCommitted();
    // The event is passed on, not consumed, so the field still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}
