/*
 * Builds the checkout card that covers the sales page and keeps it in step with PosState. The card
 * is made once, either ahead of time by readyCheckout or on demand by showCheckout. Each opening
 * loads the choices through fillCheckout, and refreshCheckout then sets the amounts, the customer
 * and the buttons on every call. The controls write back to the state, and saving passes through
 * save to _saveFromCheckout. Closing only clears checkoutOpen and asks the page to refresh.
 */
#include "ui/pages/sales/PosPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "ui/BoxRorod.h"
#include "ui/Caption.h"
#include "ui/DimShade.h"
#include "ui/GhostButton.h"
#include "ui/GreenButton.h"
#include "ui/IcText.h"
#include "ui/ListLayout.h"
#include "ui/NumBox.h"
#include "ui/PickBox.h"
#include "ui/SoftButton.h"
#include "ui/Tick.h"
#include "ui_kit/C.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

NumBox *readBox(const QString &key) { return new NumBox(key, NumBox::Look{.height = 38, .readOnly = true}); }

// Each pair is a widget and its stretch. With 0 a widget keeps its own width, so in {title, 1},
// {close, 0} the title takes all the rest.
QHBoxLayout *line(std::initializer_list<std::pair<QWidget *, int>> parts)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (const auto &[part, stretch] : parts)
        row->addWidget(part, stretch);
    return row;
}

// A picker shows its first entry for a choice past its end, and its hint when it has none.
int shownPosition(const QStringList &texts, int position)
{
    // The empty list must be handled first: its upper bound would be -1, and std::clamp is
    // undefined when the upper bound lies below the lower one.
    return texts.isEmpty() ? -1 : std::clamp(position, 0, int(texts.size()) - 1);
}

// Starts with no entries and nothing chosen; fillCheckout supplies both at each opening.
PickBox *picker(const QString &key)
{
    auto *box = new PickBox({}, -1, key);
    box->setFixedHeight(40);
    return box;
}

void fill(PickBox *box, const QStringList &texts, int position)
{
    list_layout::showOptions(box, texts, shownPosition(texts, position));
}

// The look is shared by readyCheckout and buildCheckout, so the shadow prepared ahead is the one
// the card asks for.
CoatCard::Look checkoutLook()
{
    return {.id = QStringLiteral("pos.checkout"), .padding = {16, 14, 16, 14}, .radius = 20, .shadow = true};
}

}

// The card's shadow first, then the card itself, each in a turn of its own.
void PosPage::readyCheckout()
{
    CoatCard::blurAhead(checkoutLook(), devicePixelRatioF());
    // The page is the timer's context, so the call is dropped if the page is destroyed first.
    // checkout_ is tested inside, as showCheckout may have built the card in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (!checkout_)
            buildCheckout();
    });
}

void PosPage::buildCheckout()
{
    checkout_ = new DimShade(this);
    checkout_->setObjectName(QStringLiteral("pos.checkoutshade"));
    // An explicit hide keeps the shade from appearing together with the page. showCheckout also
    // relies on this state to tell an opening from a plain refresh.
    checkout_->hide();
    auto *card = new CoatCard(checkoutLook());
    QVBoxLayout *c = card->content();
    c->setSpacing(10);
    addCheckoutHead(c);
    addCheckoutAmounts(c);
    addCheckoutCustomer(c);
    addCheckoutChoices(c);
    // tp is tested only here, while the card is built. Later code looks at chkBranch_ to learn
    // whether this part exists.
    if (state_->tp == 37)
        addCheckoutBranch(c);
    addCheckoutActions(c);
    placeCheckoutCard(card);
    // Styled now rather than when it first shows, and its picture's room made.
    checkout_->ensurePolished();
    checkout_->setGeometry(rect());
    checkout_->makeRoom();
}

void PosPage::addCheckoutHead(QVBoxLayout *c)
{
    auto *close = new SoftButton(QString(), QStringLiteral("chk.close"),
                                 SoftButton::Look{.icon = Sym::close, .width = 36, .height = 36});
    connect(close, &QAbstractButton::clicked, this, &PosPage::closeCheckout);
    auto *title = new IcText(L::t(QStringLiteral("pos.checkout")),
                             IcText::Look{.style = [] { return T::bold(17, C::ink()); }, .maxLines = 1});
    c->addLayout(line({{title, 1}, {close, 0}}));
}

void PosPage::addCheckoutAmounts(QVBoxLayout *c)
{
    auto *net = readBox(QStringLiteral("chk.net"));
    auto *rem = readBox(QStringLiteral("chk.rem"));
    auto *tot = readBox(QStringLiteral("chk.tot"));
    auto *tax = readBox(QStringLiteral("chk.tax"));
    chkDis_ = new NumBox(QStringLiteral("chk.dis"), NumBox::Look{.height = 38});
    chkDis_->setText(state_->chkDisC);
    connect(chkDis_, &NumBox::edited, this, [this](const QString &text) { state_->_chkDisTyped(text); });
    // The net gets twice the width of the remaining amount. At the full card width of 430, less 32
    // of padding and a gap of 8, that is about 260 and 130.
    c->addLayout(line({{Caption::over(L::t(QStringLiteral("pos.net")), net), 2},
                       {Caption::over(L::t(QStringLiteral("pos.remaining")), rem), 1}}));
    c->addLayout(line({{Caption::over(L::t(QStringLiteral("pos.sum")), tot), 1},
                       {Caption::over(L::t(QStringLiteral("pos.discount")), chkDis_), 1},
                       {Caption::over(L::t(QStringLiteral("pos.tax")), tax), 1}}));
    // refreshCheckout reaches these boxes by position: 0 net, 1 remaining, 2 sum, 3 tax. Change
    // the order in both places together. The discount is left out because it is the one amount the
    // user can edit.
    chkBoxes_ = {net, rem, tot, tax};
}

void PosPage::addCheckoutCustomer(QVBoxLayout *c)
{
    chkCust_ = new GhostButton(QString(), QStringLiteral("chk.cust"));
    chkCust_->setFixedHeight(40);
    connect(chkCust_, &QAbstractButton::clicked, this, [this] { Crash::act(state_->_chooseCustomer(), PosState::crashTask()); });
    chkCustClear_ = new SoftButton(QString(), QStringLiteral("chk.custclear"),
                                   SoftButton::Look{.icon = Sym::close, .width = 40, .height = 40, .danger = true});
    // Clearing sets an empty customer. refreshCheckout then hides this button and the tag, and the
    // customer button shows the search prompt again.
    connect(chkCustClear_, &QAbstractButton::clicked, this, [this] { state_->_setCustomer(std::nullopt); });
    chkCustTag_ = new IcText(QString(), IcText::Look{.style = [] { return T::reg(12, C::accent()); }, .maxLines = 1,
                                                     .ellipsis = true});
    chkCustTag_->setObjectName(QStringLiteral("chk.custtag"));
    // The caption goes over a widget, so the pair of buttons needs one around its layout. Its
    // margins are set to zero to keep the row flush with the other fields.
    auto *custRow = new QWidget;
    custRow->setLayout(line({{chkCust_, 1}, {chkCustClear_, 0}}));
    custRow->layout()->setContentsMargins(0, 0, 0, 0);
    c->addWidget(Caption::over(L::t(QStringLiteral("pos.customer")), custRow));
    c->addWidget(chkCustTag_);
}

void PosPage::addCheckoutChoices(QVBoxLayout *c)
{
    chkDelegate_ = picker(QStringLiteral("chk.delegate"));
    connect(chkDelegate_, &PickBox::picked, this, [this](int i) {
        // The position in the list is what the state keeps, so delegateSel is meaningful only
        // together with delegateNames in the same order. The store and branch pickers work alike.
        state_->delegateSel = i;
        refresh();
    });
    chkStore_ = picker(QStringLiteral("chk.store"));
    connect(chkStore_, &PickBox::picked, this, [this](int i) {
        state_->storeSel = i;
        refresh();
    });
    chkTaxPick_ = picker(QStringLiteral("chk.taxpick"));
    connect(chkTaxPick_, &PickBox::picked, this, [this](int i) { Crash::act(state_->_chkTaxChanged(i), PosState::crashTask()); });
    chkNote_ = new BoxRorod(QStringLiteral("chk.note"),
                            BoxRorod::Look{.hint = L::t(QStringLiteral("pos.notePh")), .height = 40, .maxLength = 200});
    // The note is stored as it is typed, without a refresh, and fillCheckout puts it back at the
    // next opening.
    connect(chkNote_, &BoxRorod::edited, this, [this](const QString &text) { state_->noteC = text; });
    c->addWidget(Caption::over(L::t(QStringLiteral("pos.delegate")), chkDelegate_));
    c->addLayout(line({{Caption::over(L::t(QStringLiteral("pos.store")), chkStore_), 1},
                       {Caption::over(L::t(QStringLiteral("pos.tax")), chkTaxPick_), 1}}));
    c->addWidget(Caption::over(L::t(QStringLiteral("pos.note")), chkNote_));
}

void PosPage::addCheckoutBranch(QVBoxLayout *c)
{
    chkBranch_ = picker(QStringLiteral("chk.branch"));
    connect(chkBranch_, &PickBox::picked, this, [this](int i) {
        state_->branchSel = i;
        refresh();
    });
    chkFromMarket_ = new Tick(state_->fromMarket, QStringLiteral("chk.frommarket"));
    // A button that is not checkable never emits toggled, so without this the tick would not reach
    // the state.
    chkFromMarket_->setCheckable(true);
    connect(chkFromMarket_, &QAbstractButton::toggled, this, [this](bool on) { state_->fromMarket = on; });
    c->addWidget(Caption::over(L::t(QStringLiteral("pos.pickupBranch")), chkBranch_));
    c->addWidget(new Caption(L::t(QStringLiteral("pos.branchHint"))));
    c->addLayout(line({{chkFromMarket_, 0}, {new Caption(L::t(QStringLiteral("pos.fromMarket"))), 1}}));
}

void PosPage::addCheckoutActions(QVBoxLayout *c)
{
    auto *payPrint = new GreenButton(L::t(QStringLiteral("pos.payPrint")), QStringLiteral("chk.payprint"), 42);
    auto *saveOnly = new GreenButton(L::t(QStringLiteral("pos.save")), QStringLiteral("chk.save"), 42);
    auto *cancel = new GhostButton(L::t(QStringLiteral("pos.close")), QStringLiteral("chk.cancel"));
    cancel->setFixedHeight(42);
    connect(payPrint, &QAbstractButton::clicked, this, [this] { save(true); });
    connect(saveOnly, &QAbstractButton::clicked, this, [this] { save(false); });
    connect(cancel, &QAbstractButton::clicked, this, &PosPage::closeCheckout);
    // Both saving buttons are kept so that refreshCheckout can switch them off together. The
    // cancel button is not among them and stays usable during a save.
    chkSaveButtons_ = {payPrint, saveOnly};
    c->addLayout(line({{payPrint, 1}, {saveOnly, 1}}));
    c->addWidget(cancel);
}

// The card stands centred at the top of a scrolling column over the whole page.
void PosPage::placeCheckoutCard(CoatCard *card)
{
    auto *holder = new QWidget;
    chkScroll_ = list_layout::scrollColumn(QString(), holder);
    // A press on the card would give the column the keys, and the column over the whole page repainted with it.
    chkScroll_->setFocusPolicy(Qt::NoFocus);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(12, 16, 12, 16);
    // The card may be narrower than this but not wider. On a page 360 wide the side margins of 12
    // leave it at most 336.
    card->setMaximumWidth(430);
    centre->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    auto *frame = new QVBoxLayout(checkout_);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(chkScroll_);
}

// Can be called again and again while the card is open. Only the first call of an opening loads
// the choices and the note, so later ones do not overwrite a note in progress. The figures are set
// before the card is shown, so it never appears with old ones.
void PosPage::showCheckout(const CartTotals &totals)
{
    if (!checkout_)
        buildCheckout();
    const bool opening = checkout_->isHidden();
    if (opening)
        fillCheckout();
    refreshCheckout(totals);
    if (!opening)
        return;
    // The shade lies outside the page's layouts, so it is fitted to the page by hand, and raised
    // to cover widgets created after it.
    checkout_->setGeometry(rect());
    checkout_->show();
    checkout_->raise();
}

// Each opening starts from the sale as it stands, at the top of the card, whatever the last one left.
void PosPage::fillCheckout()
{
    const PosState &s = *state_;
    fill(chkDelegate_, s.delegateNames, s.delegateSel);
    fill(chkStore_, s.storeNames, s.storeSel);
    fill(chkTaxPick_, s.taxNames, s.taxSel);
    chkNote_->setText(s.noteC);
    // Without the branch part there is no picker and no tick to fill. When setChecked does change
    // the tick, its handler writes the same value back to the state.
    if (chkBranch_) {
        fill(chkBranch_, s.branchNames, s.branchSel);
        chkFromMarket_->setChecked(s.fromMarket);
    }
    chkScroll_->verticalScrollBar()->setValue(0);
}

// The flag is cleared before the refresh, so the page already sees the checkout as closed.
void PosPage::closeCheckout()
{
    state_->checkoutOpen = false;
    refresh();
}

void PosPage::refreshCheckout(const CartTotals &totals)
{
    const PosState &s = *state_;
    chkBoxes_[0]->setText(Fmt::n(totals.net));
    // Anything up to 0.001 is shown as zero, which covers rounding leftovers and negative nets:
    // 0.0004 and -2 both give 0, while 120 stays 120.
    chkBoxes_[1]->setText(Fmt::n(totals.net <= 0.001 ? 0.0 : totals.net));
    chkBoxes_[2]->setText(Fmt::n(totals.gross));
    chkBoxes_[3]->setText(Fmt::n(totals.tax));
    chkDis_->setText(s.chkDisC);
    // The customer is optional, and its name is read only when this is true.
    const bool has = s.customer.has_value();
    chkCust_->setText(has ? s.customer->name : L::t(QStringLiteral("pos.custSearch")));
    chkCustClear_->setVisible(has);
    chkCustTag_->setVisible(has);
    chkCustTag_->setSource(has ? L::f(QStringLiteral("pos.onAccount"), {s.customer->name}) : QString());
    // Unlike the other pickers, this one is set on every refresh, so it shows the tax the state
    // holds after _chkTaxChanged, whatever was picked.
    chkTaxPick_->setSelected(s.taxSel);
    // While a save is running neither button can be clicked, so a second click does not start
    // another one.
    for (QWidget *button : std::as_const(chkSaveButtons_))
        button->setEnabled(!s.saving);
}

// Both saving buttons end here, and the flag alone tells the state whether it was the pay and
// print one.
void PosPage::save(bool payPrint) { Crash::act(state_->_saveFromCheckout(payPrint), PosState::crashTask()); }
