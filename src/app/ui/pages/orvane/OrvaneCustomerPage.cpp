/*
 * Lets the user choose whom a job is for, then opens the job's screen and closes with its text.
 * The page is first drawn from an empty state; _load then fills in the recent customers, their
 * balances and the count, and refresh rebuilds the squares from that state. A tap on the cash
 * square or a recent customer goes through go to _go, while the search bar and the all-customers
 * square go through _all, which ends in _go as well once an account is picked.
 */
#include "ui/pages/orvane/OrvaneCustomerPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "data/OrvaneStore.h"
#include "ui/Glyph.h"
#include "ui/ListLayout.h"
#include "ui/PageHeader.h"
#include "ui/pages/orvane/CardParts.h"
#include "ui/pages/orvane/OSquare.h"
#include "ui/pages/orvane/OrvaneJobs.h"
#include "ui/pages/orvane/SquareGrid.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QelJob allCustomersLook{Sym::group, 1};

}

OrvaneCustomerPage::OrvaneCustomerPage(OJob job, QWidget *parent) : RorodPage(parent), state_(job)
{
    setObjectName(QStringLiteral("oc.page"));
    setRaw(true);
    auto *header = new PageHeader(
        {.title = OrvaneJobs::title(job), .subtitle = L::t("oh.pickCust"), .back = true, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    // A false result ends the constructor here, because refresh uses the grids and the title that
    // buildList creates.
    if (!safety_net::buildBody(this, [this] { return buildList(); }))
        return;
    // With nothing loaded yet this shows the all-customers square, and the cash square where
    // allowed, so the page can be used while the balances are on their way.
    refresh();
    // The zero timer starts the load from the event loop, after the constructor has returned; with
    // the page as its context it does not fire once the page is destroyed.
    QTimer::singleShot(0, this, [this] { Crash::act(_load(), QStringLiteral("OrvaneHub.load")); });
}

QWidget *OrvaneCustomerPage::buildList()
{
    auto *content = new QWidget;
    QWidget *scroll = list_layout::scrollColumn(QStringLiteral("oc.list"), content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 20);
    column->setSpacing(0);
    column->addWidget(searchBar());
    column->addSpacing(12);
    first_ = new SquareGrid(cellAspect, this);
    column->addWidget(first_);
    column->addSpacing(18);
    recentTitle_ = new TextBlock(L::t("oh.recent"), [] { return T::bold(15); });
    recentTitle_->setIcon(Sym::history);
    column->addWidget(recentTitle_);
    column->addSpacing(10);
    recentGrid_ = new SquareGrid(cellAspect, this);
    column->addWidget(recentGrid_);
    // The stretch takes the spare height, so a short list stays at the top.
    column->addStretch(1);
    return scroll;
}

// Looks like a search field, but only opens the search over all customers.
QWidget *OrvaneCustomerPage::searchBar()
{
    auto *bar = new CoatCard({.id = QStringLiteral("oc.search"),
                              .padding = QMargins(14, 12, 14, 12),
                              .tappable = true,
                              .radius = 14,
                              .label = Glyph::plain(L::t("cust.search"))});
    auto *text = new TextBlock(Glyph::plain(L::t("cust.search")), [] { return T::reg(14, C::muted()); });
    text->setIcon(Sym::search);
    text->setMaxLines(1);
    text->setElide(true);
    bar->content()->addWidget(text);
    connect(bar, &CoatCard::tapped, this, [this] { Crash::act(_all(), QStringLiteral("OrvaneHub.all")); });
    return bar;
}

// Rebuilds both grids from the state, so any change to state_ needs a call of this to be seen. The
// recent title and grid are hidden together when there are no recent customers.
void OrvaneCustomerPage::refresh()
{
    first_->setSquares(firstSquares());
    const bool any = !state_.recent.isEmpty();
    recentTitle_->setVisible(any);
    recentGrid_->setVisible(any);
    recentGrid_->setSquares(recentSquares());
}

// The cash square comes first when it is shown, and its tap passes no customer, which the job
// takes as a cash sale. The all-customers square is always there, without a subtitle while the
// count is unknown.
QList<QWidget *> OrvaneCustomerPage::firstSquares()
{
    QList<QWidget *> squares;
    if (state_.cashShown())
        squares << new OSquare({.icon = OrvaneJobs::takeLook.glyph,
                                .cat = OrvaneJobs::saleLook.category,
                                .title = L::t("pos.cash"),
                                .subtitle = L::t("oh.noCust"),
                                .onTap = [this] { go(std::nullopt); },
                                .id = QStringLiteral("oc.cash")});
    squares << new OSquare({.icon = allCustomersLook.glyph,
                            .cat = allCustomersLook.category,
                            .title = L::t("oh.allCust"),
                            .subtitle = state_.countText(),
                            .onTap = [this] { Crash::act(_all(), QStringLiteral("OrvaneHub.all")); },
                            .id = QStringLiteral("oc.all")});
    return squares;
}

QList<QWidget *> OrvaneCustomerPage::recentSquares()
{
    QList<QWidget *> squares;
    for (const RecentCustomer &customer : state_.recent.mid(0, OrvaneCustomerPageState::shownRecent)) {
        // The tap keeps its own copy of the customer, as a later load replaces the list this one
        // comes from.
        const Picked picked = customer.picked;
        squares << new OSquare({.icon = OrvaneJobs::visitLook.glyph,
                                .cat = OrvaneJobs::custCat(picked.accountId),
                                .title = picked.name,
                                .subtitle = card_parts::balanceText(picked.balance),
                                .onTap = [this, picked] { go(picked); },
                                .id = QStringLiteral("oc.c.") + QString::number(picked.accountId)});
    }
    return squares;
}

void OrvaneCustomerPage::go(std::optional<Picked> customer)
{
    Crash::act(_go(std::move(customer)), QStringLiteral("OrvaneHub.go"));
}

// A failure of the balances leaves the stored ones and no count; one of the
// recent list itself is not the hub's to handle.
QCoro::Task<> OrvaneCustomerPage::_load()
{
    QPointer<OrvaneCustomerPage> alive(this);
    const QList<RecentCustomer> stored = co_await OrvaneStore::recent();
    const OJob job = state_.job;
    QMap<qint64, double> balances;
    bool known = true;
    // The failure is caught here so that the recent customers still appear with the balances they
    // were stored with; known then tells an unread list from one that was read and is empty.
    try {
        balances = co_await OrvaneJobs::balances(job);
    } catch (...) {
        known = false;
    }
    if (!alive)
        co_return;
    state_.recent = known ? OrvaneCustomerPageState::withBalances(stored, balances) : stored;
    // The count is that of the job's whole account list, not of the recent customers: 3 recent
    // ones among 250 accounts show 250. A 0 makes countText give none.
    state_.count = known ? int(balances.size()) : 0;
    refresh();
}

// Waits for the job's screen and closes the hub only when that screen gave a text. Without one the
// hub stays, so another customer can be chosen.
QCoro::Task<> OrvaneCustomerPage::_go(std::optional<Picked> customer)
{
    QPointer<OrvaneCustomerPage> alive(this);
    const std::optional<QString> done = co_await OrvaneJobs::open(this, state_.job, customer);
    // The page may have been destroyed during the wait, so it is popped only while it is still
    // alive.
    if (done && alive)
        widgets::pop(this, *done);
}

QCoro::Task<> OrvaneCustomerPage::_all()
{
    QPointer<OrvaneCustomerPage> alive(this);
    const AccountPickerState::Args args = OrvaneCustomerPageState::pickerArgs(state_.job);
    const std::optional<Picked> picked = co_await AccountPickerPage::pick(this, args);
    // Waiting for _go here, rather than starting it through go, lets its failure pass up to the
    // Crash::act that started the search.
    if (picked && alive)
        co_await _go(picked);
}
