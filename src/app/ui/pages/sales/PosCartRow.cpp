/*
 * Shows one cart line and lets the user edit it, with the line itself shared with PosState. The
 * constructor builds the widgets and connects them. A typed text is written straight into the line
 * and then announced by a signal that carries no line, since the receiver already knows which row
 * it listens to. present brings the state back into the widgets and must follow construction, as
 * most texts are empty until then. The picture loads apart from this in showThumb, which present
 * calls last.
 */
#include "ui/pages/sales/PosCartRow.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "ui/CatalogUi.h"
#include "ui/FitText.h"
#include "ui/GhostButton.h"
#include "ui/IcText.h"
#include "ui/NumBox.h"
#include "ui/PictureBox.h"
#include "ui/SoftButton.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

IcText *text(StyleRole style, int maxLines = 1, std::optional<Qt::LayoutDirection> direction = std::nullopt)
{
    return new IcText(QString(), IcText::Look{.style = std::move(style), .direction = direction, .maxLines = maxLines,
                                               .ellipsis = true});
}

// fromUcs4 takes a whole code point, so a symbol above U+FFFF becomes a proper surrogate pair.
QString symbol(char32_t code) { return QString::fromUcs4(&code, 1); }

// A value of spaces alone counts as blank too, so it leaves no empty label in the row and starts
// no picture request.
bool isBlank(const QString &value) { return value.trimmed().isEmpty(); }

}

// The row becomes a co-owner of the line, which must not be null because the handlers and present
// use it unchecked. connectBoxes comes last, since it needs the boxes that both lines create.
PosCartRow::PosCartRow(PosState::LinePtr line, QWidget *parent)
    : CoatCard(Look{.padding = {8, 8, 8, 8}, .radius = 12}, parent), line_(std::move(line))
{
    QHBoxLayout *first = firstLine();
    QHBoxLayout *second = secondLine();
    rateMissing_ = new IcText(QStringLiteral("⚠ ") + L::t(QStringLiteral("rate.noBase")),
                              IcText::Look{.style = [] { return T::reg(11.5, C::amber()); }, .maxLines = 2});
    content()->setSpacing(6);
    content()->addLayout(first);
    content()->addLayout(second);
    content()->addWidget(rateMissing_);
    connectBoxes();
}

// The picture with the package sign standing under it until it loads.
QWidget *PosCartRow::thumbBox()
{
    thumb_ = new PictureBox(QStringLiteral("pos.thumb"), 40);
    thumb_->setFixedWidth(40);
    thumbIcon_ = new IcText(symbol(Sym::package),
                            IcText::Look{.style = [] { return T::reg(20, C::lineStrong()); }, .centred = true});
    thumbIcon_->setFixedSize(40, 40);
    auto *thumbBox = new QWidget;
    thumbBox->setFixedSize(40, 40);
    auto *stack = new QStackedLayout(thumbBox);
    // The default mode shows one widget at a time. StackAll shows both, so the sign stays visible
    // until showThumb hides it.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(thumb_);
    stack->addWidget(thumbIcon_);
    return thumbBox;
}

// The picture, the code over the name, the unit and the total of a narrow row.
QHBoxLayout *PosCartRow::firstLine()
{
    QWidget *picture = thumbBox();
    code_ = text([] { return T::reg(11, C::muted()); }, 1);
    name_ = text([] { return T::bold(13, C::ink()); }, 2);
    // The button and the plain text after it stand for the same unit, and present shows at most
    // one of them. nameTotal_ and total_ share the line total in the same way.
    unitButton_ = new GhostButton(QString(), QString());
    unitButton_->setFixedHeight(28);
    unitText_ = text([] { return T::reg(11.5, C::muted()); });
    nameTotal_ = new FitText(QString(), IcText::Look{.style = [] { return T::bold(13, C::ink()); },
                                                     .direction = Qt::LeftToRight,
                                                     .maxLines = 1});
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(picture);
    auto *naming = new QVBoxLayout;
    naming->setSpacing(0);
    naming->addWidget(code_);
    naming->addWidget(name_);
    first->addLayout(naming, 1);
    first->addWidget(unitButton_);
    first->addWidget(unitText_);
    first->addWidget(nameTotal_);
    return first;
}

QWidget *PosCartRow::quantityBox()
{
    minus_ = new SoftButton(QStringLiteral("−"), QString(), SoftButton::Look{.width = 32, .height = 34});
    qty_ = new NumBox(QString(), NumBox::Look{.width = 40, .height = 34, .fontSize = 13, .centred = true, .decimals = 3});
    // The new quantity is tested by the amount it makes with the price the line has at that
    // moment. The price box makes the mirrored test, so with a quantity of 3 a price of 100 is
    // judged as 300.
    qty_->setAccepts([this](double qty) { return PosState::_moneyFits(qty * line_->price); });
    plus_ = new SoftButton(QStringLiteral("+"), QString(), SoftButton::Look{.width = 32, .height = 34});
    auto *quantity = new QHBoxLayout;
    quantity->setSpacing(2);
    quantity->addWidget(minus_);
    quantity->addWidget(qty_);
    quantity->addWidget(plus_);
    auto *quantityBox = new QWidget;
    quantityBox->setLayout(quantity);
    quantity->setContentsMargins(0, 0, 0, 0);
    // The parts need 32 + 2 + 40 + 2 + 32 = 108, which fits the 110 of the column. Wider buttons
    // need a larger qtyWidth, which the caption above follows.
    quantityBox->setFixedWidth(qtyWidth);
    return quantityBox;
}

// The price, discount and quantity boxes, the line total and the delete button.
QHBoxLayout *PosCartRow::secondLine()
{
    price_ = new NumBox(QString(), NumBox::Look{.width = 78, .height = 34, .fontSize = 13});
    price_->setAccepts([this](double price) { return PosState::_moneyFits(price * line_->qty); });
    priceText_ = text([] { return T::reg(13, C::ink()); }, 1, Qt::LeftToRight);
    dis_ = new NumBox(QString(), NumBox::Look{.width = disWidth, .height = 34, .fontSize = 13, .centred = true});
    total_ = new FitText(QString(), IcText::Look{.style = [] { return T::bold(12.5, C::ink()); },
                                                .direction = Qt::LeftToRight,
                                                .alignment = Qt::AlignTrailing | Qt::AlignVCenter,
                                                .maxLines = 1});
    total_->setFixedWidth(totalWidth);
    remove_ = new SoftButton(QString(), QString(),
                             SoftButton::Look{.icon = Sym::bin, .width = lastWidth, .height = 34, .danger = true});

    QWidget *quantityBox = this->quantityBox();
    auto *second = new QHBoxLayout;
    second->setSpacing(gap);
    auto *priceBox = new QHBoxLayout;
    priceBox->setSpacing(0);
    priceBox->addWidget(price_);
    priceBox->addWidget(priceText_, 1);
    priceBox->addStretch(1);
    // The price column takes what the fixed ones leave. With all of them shown they use 48 + 110 +
    // 70 + 38 and four gaps of 4, together 282, so 384 inside the padding leaves 102 for the
    // price.
    second->addLayout(priceBox, 1);
    second->addWidget(dis_);
    second->addWidget(quantityBox);
    second->addWidget(total_, 0, Qt::AlignVCenter);
    second->addWidget(remove_);
    return second;
}

// Each handler stores the text before it emits, because the receiver works from the line and would
// otherwise read the old value. The step buttons change nothing here; they only report -1 or 1.
void PosCartRow::connectBoxes()
{
    connect(qty_, &NumBox::edited, this, [this](const QString &typed) {
        line_->qtyBox() = typed;
        emit qtyEdited();
    });
    connect(price_, &NumBox::edited, this, [this](const QString &typed) {
        line_->priceBox() = typed;
        emit priceEdited();
    });
    connect(dis_, &NumBox::edited, this, [this](const QString &typed) {
        line_->disBox() = typed;
        emit disEdited();
    });
    connect(minus_, &QAbstractButton::clicked, this, [this] { emit stepped(-1); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { emit stepped(1); });
    connect(remove_, &QAbstractButton::clicked, this, &PosCartRow::removeClicked);
    connect(unitButton_, &QAbstractButton::clicked, this, &PosCartRow::unitClicked);
}

// Joins the lead and the index, so "pos.qty." and 2 give "pos.qty.2". present repeats this each
// time, because removing an earlier line moves the later rows up.
void PosCartRow::name(QWidget *widget, const char *lead, int index)
{
    widget->setObjectName(QString::fromLatin1(lead) + QString::number(index));
}

void PosCartRow::present(const Shown &how)
{
    const PosState::Line &l = *line_;
    const int i = how.index;
    name(qty_->line(), "pos.qty.", i);
    name(price_->line(), "pos.price.", i);
    name(dis_->line(), "pos.dis.", i);
    name(minus_, "pos.minus.", i);
    name(plus_, "pos.plus.", i);
    name(remove_, "pos.del.", i);
    name(unitButton_, "pos.unit.", i);
    name(nameTotal_, "pos.linetotal.", i);
    name(rateMissing_, "pos.ratemiss.", i);
    name(this, "pos.line.", i);

    const bool showCode = how.matCode && !isBlank(l.code);
    code_->setSource(showCode ? l.code : QString());
    code_->setVisible(showCode);
    name_->setSource(l.name);
    // A line with a serial shows no unit at all. Without one, a unit "box" is a button when the
    // line has two or more units to pick from, and plain text when it has one or none.
    const bool hasUnit = l.serial.isEmpty() && !isBlank(l.unitName);
    const bool canPick = hasUnit && l.units && l.units->size() > 1;
    unitButton_->setText(l.unitName + QStringLiteral(" ▾"));
    unitButton_->setVisible(canPick);
    unitText_->setSource(l.unitName);
    unitText_->setVisible(hasUnit && !canPick);
    // Worked out once for the two labels that can show it: 3 at 2.5 gives 7.5. The narrow flag
    // picks the label, so the total never appears twice.
    const QString lineTotal = Fmt::n(l.qty * l.price);
    nameTotal_->setSource(lineTotal);
    nameTotal_->setVisible(how.narrow && how.lineTotal);

    price_->setVisible(how.changePrice);
    priceText_->setVisible(!how.changePrice);
    priceText_->setSource(Fmt::n(l.price));
    // A box with the focus keeps its own text, so a half-typed price is not replaced while the
    // user is still in it. The discount box follows the same rule.
    if (!price_->line()->hasFocus())
        price_->setText(line_->priceBox());
    dis_->setVisible(how.lineDiscount);
    if (!dis_->line()->hasFocus())
        dis_->setText(line_->disBox());
    // The box shows what the state made of the typing (a quantity cut to the balance).
    qty_->setText(line_->qtyBox());
    total_->setSource(lineTotal);
    total_->setVisible(how.lineTotal && !how.narrow);
    rateMissing_->setVisible(l.rateMissing);
    showThumb();
}

// Runs on every present until a picture is up. The cache is tried each time, but the picture is
// requested at most once per row.
void PosCartRow::showThumb()
{
    if (thumbShown_)
        return;
    const CatalogUi::Bytes cached = CatalogUi::cachedOf(line_->mid);
    // setPicture can refuse the bytes. The sign then stays and the code goes on to the request.
    if (cached && thumb_->setPicture(*cached)) {
        thumbIcon_->hide();
        thumbShown_ = true;
        return;
    }
    if (thumbAsked_ || isBlank(line_->foto))
        return;
    // Set before the task starts, as present may run again while it waits. It is never cleared, so
    // a row whose request failed does not ask again.
    thumbAsked_ = true;
    QPointer<PosCartRow> alive(this);
    // The coroutine takes parameters and captures nothing. Captures would live in this local
    // lambda, which is gone once showThumb returns, while parameters are kept in the coroutine's
    // own frame.
    const auto fetch = [](QPointer<PosCartRow> row, qint64 mid, QString foto) -> QCoro::Task<> {
        const CatalogUi::Bytes bytes = co_await CatalogUi::fotoSource(mid, foto);
        // The row may have been deleted during the wait. The QPointer is null then, so it has to
        // be tested before any member is touched.
        if (row && bytes && row->thumb_->setPicture(*bytes)) {
            row->thumbIcon_->hide();
            row->thumbShown_ = true;
        }
    };
    Crash::run(fetch(alive, line_->mid, line_->foto), QStringLiteral("pos"));
}
