/*
 * Lists items with unit, price and balance, narrowed by a search text, a category and a store.
 * Opening first loads the two pickers' options and then the items; after that each submit, pick or
 * server button starts another load through one gate. Loads may overlap, and a generation number
 * in the shared state lets only the newest one update the page. After each change refresh redraws
 * everything outside the list's rows from the state, while the rows themselves need a reload of
 * the list.
 */
#include "ui/pages/sales/ItemBalancePage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "ui/Attempt.h"
#include "ui/BlueButton.h"
#include "ui/BoxRorod.h"
#include "ui/CountChip.h"
#include "ui/FilterCard.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/ListLayout.h"
#include "ui/PageHeader.h"
#include "ui/PickBox.h"
#include "ui/StarRow.h"
#include "ui/grid_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values are positions in the stacked widget, so buildGrid must insert its pages in this same
// order: an index past the end would simply append.
enum View { Nothing, Note, ServerOffer, Rows };

const QList<double> widths{2.2, 0.9, 1.05, 1.05};
const QString itemBalanceTask = QStringLiteral("item balances");

GridText amount(const QString &text, const TextStyle &style) { return {text, style, 1, true, Qt::LeftToRight}; }

// Zero is muted, a positive balance takes the success colour and a negative one the danger colour.
TextStyle balanceStyle(double balance)
{
    if (balance == 0)
        return T::reg(12.5, C::muted());
    return T::bold(12.5, balance > 0 ? C::success() : C::danger());
}

}

ItemBalancePage::ItemBalancePage(QWidget *parent) : RorodPage(parent), state_(std::make_shared<ItemBalanceState>())
{
    setObjectName(QStringLiteral("mb.page"));
    count_ = new CountChip(QStringLiteral("0"), QStringLiteral("mb.count"));
    auto *header = new PageHeader({.title = L::t("mb.title"), .back = true, .actions = {count_}, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    // On false nothing further is built or loaded: refresh needs the pickers, the list and the
    // foot texts to exist.
    if (!safety_net::buildBody(this, [this] { return list_layout::body(buildFilters(), buildGrid()); }))
        return;
    footCount_ = grid_ui::footCount(QString(), QStringLiteral("mb.footcount"));
    footTotal_ = grid_ui::footTotal(QString(), QStringLiteral("mb.foottotal"));
    setFoot(list_layout::foot(footCount_, footTotal_));
    refresh();
    QTimer::singleShot(0, this, [this] { Crash::act(_open(), itemBalanceTask); });
}

FilterCard *ItemBalancePage::buildFilters()
{
    auto *card = new FilterCard;
    search_ = new BoxRorod(QStringLiteral("mb.search"), BoxRorod::Look{.hint = L::t("mb.search"), .height = 40});
    // Submitting a text asks for a server search, while changing a picker reloads without one.
    connect(search_, &BoxRorod::submitted, this, [this] { reloadIfReady(true); });
    cat_ = new PickBox(state_->categoryOptions(), 0, QStringLiteral("mb.cat"));
    // The index is stored even when the gate below refuses the load, so the state follows the
    // picker.
    connect(cat_, &PickBox::picked, this, [this](int index) {
        state_->catIndex = index;
        reloadIfReady(false);
    });
    store_ = new PickBox(state_->storeNames, 0, QStringLiteral("mb.store"));
    connect(store_, &PickBox::picked, this, [this](int index) {
        state_->storeIndex = index;
        reloadIfReady(false);
    });
    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    pickers->addWidget(cat_, 1);
    pickers->addWidget(store_, 1);
    card->content()->addWidget(search_);
    card->content()->addLayout(pickers);
    return card;
}

QWidget *ItemBalancePage::buildGrid()
{
    auto *head = new StarRow(widths, {grid_ui::headCell(L::t("mb.colItem"), false), grid_ui::headCell(L::t("mb.colUnit")),
                                      grid_ui::headCell(L::t("mb.colPrice")),
                                      grid_ui::headCell(L::t("mb.colBalance"), true, &HeadInk::green)});
    list_ = new GridList(QStringLiteral("mb.list"), widths, 58,
                         {.count = [this] { return int(state_->items.size()); },
                          .cells = [this](int index) { return _row(index); },
                          .key = [this](int index) {
                              return QStringLiteral("mb.bal.%1").arg(state_->items[index].getMID());
                          }});
    auto *offer = new BlueButton(L::t("search.server"), QStringLiteral("mb.serversearch"));
    // Repeats the load with the text now in the search box, this time asking for the server.
    connect(offer, &QAbstractButton::clicked, this, [this] { reloadIfReady(true); });
    auto *offerBox = new QWidget;
    auto *offerColumn = new QVBoxLayout(offerBox);
    offerColumn->setContentsMargins(24, 24, 24, 24);
    offerColumn->addWidget(offer, 0, Qt::AlignHCenter);
    offerColumn->addStretch(1);
    empty_ = grid_ui::emptyNote(QString(), QStringLiteral("mb.empty"));
    views_ = new QStackedWidget;
    views_->insertWidget(Nothing, new QWidget);
    views_->insertWidget(Note, list_layout::noteBox(empty_));
    views_->insertWidget(ServerOffer, offerBox);
    views_->insertWidget(Rows, list_);
    grid_ = new GridFrame(head, views_);
    return grid_;
}

void ItemBalancePage::refresh()
{
    const ItemBalanceState &s = *state_;
    const int count = int(s.items.size());
    count_->setText(QString::number(count));
    // The options are handed over again on each refresh because the pickers were built before the
    // filters were read.
    list_layout::showOptions(cat_, s.categoryOptions(), s.catIndex);
    list_layout::showOptions(store_, s.storeNames, s.storeIndex);
    grid_->setBusy(s.busy);
    View view = Rows;
    // Rows win whenever there are items, even during a load, so the old list stays visible under
    // the busy mark. Without items the server offer comes first, then the note, which needs both
    // an idle page and a text; otherwise the area stays blank.
    if (s.items.isEmpty()) {
        if (s.offerServer)
            view = ServerOffer;
        else
            view = s.busy || !s.emptyText ? Nothing : Note;
    }
    empty_->setSource(s.emptyText.value_or(QString()));
    views_->setCurrentIndex(view);
    footCount_->setSource(L::f("mb.count", {count}));
    footTotal_->setSource(L::f("mb.totalBal", {Fmt::n(s.totalBalance())}));
}

QList<GridCell> ItemBalancePage::_row(int index) const
{
    const PosItem &item = state_->items[index];
    return {GridCell{.texts = {{ItemBalanceState::nameOf(item), T::bold(12.5), 2},
                               {ItemBalanceState::detailOf(item), T::reg(10.5, C::muted()), 1}}},
            GridCell{.texts = {{item.getUnitName().value_or(QString()), T::reg(12, C::ink()), 1, true}}},
            GridCell{.texts = {amount(Fmt::n(item.getSalePrice()), T::reg(12.5, C::ink()))}},
            GridCell{.texts = {amount(Fmt::n(item.getMatBalance()), balanceStyle(item.getMatBalance()))}}};
}

void ItemBalancePage::reloadIfReady(bool serverSearch)
{
    // Requests made before the filters are ready are dropped. Text typed by then is not lost,
    // since the first load reads the search box when it starts.
    if (state_->filtersReady)
        Crash::act(_load(serverSearch), itemBalanceTask);
}

QCoro::Task<> ItemBalancePage::_open()
{
    const std::shared_ptr<ItemBalanceState> s = state_;
    // A failure leaves the filters at "all".
    const Attempt::Steps steps{.showsFailure = false};
    const Attempt done = co_await Attempt::on(this, s->_loadFilters(), steps);
    // Tested before the page is touched again after the wait. It is not a test for success: the
    // items are loaded even when the filters could not be read.
    if (!done.shown)
        co_return;
    refresh();
    co_await _load(false);
}

QCoro::Task<> ItemBalancePage::_load(bool serverSearch)
{
    const std::shared_ptr<ItemBalanceState> s = state_;
    // Unlike a guard, the busy mark does not stop a further load; the newer one overtakes this
    // one.
    s->busy = true;
    refresh();
    // Taken before the state's load starts, and relies on that load raising the generation by
    // exactly one. From 4 this load expects 5; if another begins meanwhile the number becomes 6,
    // and this one leaves without touching the list or the busy mark.
    const qint64 mine = s->generation + 1;
    const Attempt::Steps steps{.showsFailure = false};
    const Attempt done = co_await Attempt::on(this, s->_load(search_->text(), serverSearch), steps);
    // A newer load decides the list and the busy mark.
    if (!done.shown || mine != s->generation)
        co_return;
    s->busy = false;
    list_->reload();
    refresh();
    // The attempt was told not to show its failure, so it is reported here, after the generation
    // check: a failed load that was overtaken stays silent.
    co_await Attempt::tell(this, done);
}
