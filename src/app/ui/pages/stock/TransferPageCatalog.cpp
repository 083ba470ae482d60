// The catalogue side of a transfer being composed: search, categories, items and scanned codes.
#include "ui/pages/stock/TransferPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/Attempt.h"
#include "ui/BoxRorod.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogView.h"
#include "ui/CatsBar.h"
#include "ui/ErrorText.h"
#include "ui/GhostButton.h"
#include "ui/Glyph.h"
#include "ui/StatusChip.h"
#include "ui/pages/stock/StockNav.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"

#include <QGridLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

namespace {

const QString transferCatalogTask = QStringLiteral("transfer catalogue");

// The values are the page numbers of itemsStack_. buildCatalogue has to insert the pages in this
// order, because QStackedWidget appends a page whose index is past its end and the numbers would
// no longer fit.
enum Shown { Items, ServerSearch };

constexpr std::chrono::milliseconds addedNoteFor{2000};
constexpr std::chrono::milliseconds missNoteFor{4000};

}

QWidget *TransferPage::buildCatalogue()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 0);
    layout->setSpacing(8);
    layout->addWidget(_searchBar());
    layout->addWidget(_catsBar());
    items_ = new CatalogView(QStringLiteral("trn.items"));
    connect(items_, &CatalogView::tapped, this, &TransferPage::_addItem);
    auto *serverBox = new QWidget;
    auto *serverColumn = new QVBoxLayout(serverBox);
    auto *server = new GhostButton(L::t("search.server"), QStringLiteral("trn.serversearch"));
    server->setFixedHeight(42);
    // The user asks for the server by hand here, so the load runs with serverSearch on. That also
    // keeps the state from offering this button again if the server finds nothing.
    connect(server, &QAbstractButton::clicked, this, [this] { Crash::act(_loadItems(true), transferCatalogTask); });
    serverColumn->addWidget(server, 0, Qt::AlignHCenter);
    serverColumn->addStretch(1);
    itemsStack_ = new QStackedWidget;
    itemsStack_->insertWidget(Items, items_);
    itemsStack_->insertWidget(ServerSearch, serverBox);
    layout->addWidget(itemsStack_, 1);
    return column;
}

QWidget *TransferPage::_searchBar()
{
    auto *bar = new QWidget;
    auto *stack = new QGridLayout(bar);
    stack->setContentsMargins(0, 0, 0, 0);
    search_ = new BoxRorod(QStringLiteral("trn.search"),
                           BoxRorod::Look{.hint = Glyph::plain(L::t("trn.search")), .icon = Sym::search, .height = 44});
    // Typing only records the term. It is used when a load starts, through Enter, a category, the
    // server button or another from store.
    connect(search_, &BoxRorod::edited, this, [this](const QString &text) { state_->searchText = text; });
    connect(search_, &BoxRorod::submitted, this, [this] { _searchEnter(); });
    // The colour callback holds the state and not the page, and reads scanNoteBad whenever it is
    // called, so one chip serves both a hit and a miss.
    const std::shared_ptr<const TransferPageState> s = state_;
    scanNote_ = new StatusChip(QString(), [s] { return s->scanNoteBad ? C::danger() : C::success(); },
                               QStringLiteral("trn.scannote"), 12);
    // The chip shares grid cell 0,0 with the search box and lies over its trailing end. Without
    // this attribute it would take the clicks meant for the box.
    scanNote_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(search_, 0, 0);
    stack->addWidget(scanNote_, 0, 0, Qt::AlignVCenter | Qt::AlignTrailing);
    stack->setContentsMargins(0, 0, 0, 0);
    return bar;
}

QWidget *TransferPage::_catsBar()
{
    cats_ = new CatsBar(QStringLiteral("trn.view"), 36);
    connect(cats_, &CatsBar::viewToggled, this, &TransferPage::_toggleView);
    connect(cats_, &CatsBar::picked, this, &TransferPage::_pickCat);
    return cats_;
}

void TransferPage::refreshCats()
{
    const TransferPageState &s = *state_;
    cats_->setListMode(s.listMode);
    QList<CatsBar::Chip> chips{{.id = 0, .label = L::t("pos.all"), .key = QStringLiteral("trn.cat.0")}};
    for (const CatItem &cat : s.cats) {
        // An id that does not parse would become 0, the id of the "all" chip above. _loadCats
        // keeps only ids above 0, so the two never meet.
        const qint64 id = cat.id().trimmed().toLongLong();
        chips << CatsBar::Chip{.id = id, .label = cat.name(), .key = QStringLiteral("trn.cat.") + QString::number(id)};
    }
    cats_->setChips(chips);
    cats_->select(s.catId);
}

void TransferPage::refreshCatalogue()
{
    const TransferPageState &s = *state_;
    if (items_->listMode() != s.listMode)
        items_->setListMode(s.listMode);
    // The server button takes the list's place only when there are no rows and the state offers a
    // server search. An empty result that came from the server itself shows the empty list.
    const bool listed = !items_->catalog()->vms().isEmpty() || !s.offerServer;
    itemsStack_->setCurrentIndex(listed ? Items : ServerSearch);
    scanNote_->setText(s.scanNote);
    scanNote_->setVisible(!s.scanNote.isEmpty());
    // The colour depends on scanNoteBad, which setText knows nothing about, so a repaint is asked
    // for even if the text is unchanged.
    scanNote_->update();
}

// Gives the model a new set of rows from state_->items. Call it after the items were replaced; a
// change of quantity needs only _updateBadges.
void TransferPage::_showItems()
{
    // Each view is made when its row is first shown, priced by the list of this moment.
    const std::weak_ptr<const TransferPageState> state = state_;
    // The factory below runs later, row by row. It keeps its own copy of the prices, and holds the
    // state weakly so that the model does not keep a closed screen's state alive.
    const std::optional<Data::Amounts> prices = state_->priceMap;
    items_->catalog()->setVms(ItemVms(state_->items, [state, prices](const PosItem &item, qsizetype row) {
        PosItemVmPtr vm = PosItemVm::make(item, row % 2 == 1, TransferPageState::_priceBy(prices, item));
        if (const auto s = state.lock())
            vm->setBadgeText(s->_badgeOf(item.getMID()));
        return vm;
    }));
}

// Only the views made so far show a badge; a badge that keeps its text repaints nothing.
void TransferPage::_updateBadges()
{
    // Rows without a view are passed over: the factory in _showItems reads the badge when it makes
    // them.
    const ItemVms &vms = items_->catalog()->vms();
    for (qsizetype row = 0; row < vms.size(); ++row)
        if (const PosItemVmPtr &vm = vms.madeAt(row))
            vm->setBadgeText(state_->_badgeOf(vm->mid()));
}

// Runs the state's load and shows its result. Overtaken loads are sorted out by the state through
// loadGen, so this may be called again while an earlier read is still under way.
QCoro::Task<> TransferPage::_loadItems(bool serverSearch)
{
    QPointer<TransferPage> alive(this);
    const std::shared_ptr<TransferPageState> s = state_;
    if (s->mode != TransferMode::Send)
        co_return;
    // The first page is a preview for an empty list only; rows already on screen stay until the
    // full result replaces them. It can arrive after the page has closed, hence the check of
    // alive.
    const auto firstPage = [alive, s](const QList<PosItem> &page) {
        if (!alive || !alive->items_->catalog()->vms().isEmpty())
            return;
        s->items = page;
        alive->_showItems();
        alive->refresh();
    };
    // A QCoro task starts running when it is created, so busy is already set when refresh() draws.
    // The other way round, the screen would be drawn as idle.
    QCoro::Task<bool> loading = s->_loadItems(serverSearch, firstPage);
    refresh();
    // The screen may have been closed while the catalogue was read.
    const Attempt::Steps steps = catalogueSteps();
    const Attempted<bool> loaded = co_await Attempt::on(this, std::move(loading), steps);
    if (!loaded.shown)
        co_return;
    if (loaded.failure) {
        co_await catalogueFailed(loaded.failure);
        co_return;
    }
    // False means that a newer load took over. Its rows are the ones to show, so this call leaves
    // the list alone.
    if (loaded.value)
        _showItems();
    refresh();
}

// Only a failure is redrawn here, since on success the callers refresh after they have put the new
// rows in. The failure message is switched off because catalogueFailed shows it.
Attempt::Steps TransferPage::catalogueSteps()
{
    Attempt::Steps steps;
    steps.settle = [this](const Attempt &done) {
        if (done.failure)
            refresh();
    };
    steps.showsFailure = false;
    return steps;
}

QCoro::Task<> TransferPage::catalogueFailed(std::exception_ptr failure)
{
    // A Missing failure empties the items, the rows and the scan note and is told as a warning.
    // Any other failure keeps what is listed and is told as an error.
    const bool missing = stock_nav::kindOf(failure) == stock_nav::Failure::Missing;
    if (missing) {
        state_->items.clear();
        state_->scanNote.clear();
        items_->catalog()->setVms({});
        refresh();
    }
    const QString title = L::t(missing ? QStringLiteral("warn") : QStringLiteral("error"));
    co_await error_text::showError(this, failure, title);
}

// A tap on an item already in the document raises its line's quantity, and the state returns true
// only for a new line, which then needs its units. showQuantities is called because refreshLines
// never writes the quantity fields.
void TransferPage::_addItem(const PosItemVmPtr &vm)
{
    if (!vm)
        return;
    if (state_->_addItem(vm->item(), vm->name()))
        startUnitLoads();
    showQuantities();
    _updateBadges();
    refresh();
}

void TransferPage::_pickCat(qint64 id)
{
    state_->catId = id;
    refresh();
    Crash::act(_loadItems(), transferCatalogTask);
}

void TransferPage::_toggleView()
{
    state_->_toggleView();
    refresh();
}

void TransferPage::_searchEnter()
{
    if (state_->mode != TransferMode::Send)
        return;
    // The text is taken from the box itself, and showDoc is cleared so that the catalogue with the
    // results is in view when only one side fits.
    state_->searchText = search_->text();
    state_->showDoc = false;
    Crash::act(_loadItems(true), transferCatalogTask);
}

// Puts the code in the search box, lets the state look it up and add the item, then brings rows,
// fields and note in line with the outcome. The mode is checked first, so a transfer that is not
// being composed gets a message and no lookup.
QCoro::Task<> TransferPage::handleScannedCode(QString code)
{
    const std::shared_ptr<TransferPageState> s = state_;
    if (s->mode != TransferMode::Send) {
        co_await widgets::showMessage(this, QString(), L::t("trn.scanNewOnly"));
        co_return;
    }
    search_->setText(code);
    QCoro::Task<TransferScan> scanning = s->handleScannedCode(code);
    refresh();
    // The screen may have been closed while the code was looked up.
    const Attempt::Steps steps = catalogueSteps();
    const Attempted<TransferScan> scanned = co_await Attempt::on(this, std::move(scanning), steps);
    if (!scanned.shown)
        co_return;
    if (scanned.failure) {
        co_await catalogueFailed(scanned.failure);
        co_return;
    }
    const TransferScan outcome = scanned.value;
    // The rows are made anew and read their badges as they are made, so _updateBadges is not
    // needed after a scan.
    _showItems();
    if (outcome == TransferScan::Added) {
        startUnitLoads();
        showQuantities();
    }
    // A Listed outcome writes no note, so there is nothing to clear later.
    if (outcome == TransferScan::Added || outcome == TransferScan::Missed)
        armNoteTimer(outcome == TransferScan::Missed);
    refresh();
}

void TransferPage::armNoteTimer(bool missed)
{
    // The timer clears only the note it was started for. With note 5 shown at 0 s and note 6 at 1
    // s, the first timer fires at 2 s, finds noteGen at 6 and leaves the newer note standing.
    const int generation = state_->noteGen;
    QTimer::singleShot(missed ? missNoteFor : addedNoteFor, this, [this, generation] {
        state_->_clearNote(generation);
        refresh();
    });
}
