/*
 * Drives the stock count of the chosen store: user actions change the shared StockCountState, and
 * refresh redraws the page from it. Scans and typed codes go through _resolve, the pick button
 * through _openPick, and both rely on _lookup; commits, deletions, export and apply run as
 * coroutines of their own. The page may close during an await, so coroutines hold the state by
 * shared_ptr and check a QPointer before touching the page again. The ready flag holds back scans
 * and searches until the stores are loaded, busy marks running work, and applying keeps a second
 * apply from starting.
 */
#include "ui/pages/stock/StockCountPage.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/CountApply.h"
#include "scan/ScanTargets.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/BoxRorod.h"
#include "ui/CountChip.h"
#include "ui/Desk.h"
#include "ui/ErrorText.h"
#include "ui/FilterCard.h"
#include "ui/FootBar.h"
#include "ui/GhostButton.h"
#include "ui/Glyph.h"
#include "ui/GreenButton.h"
#include "ui/GridFrame.h"
#include "ui/GridList.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/PageStack.h"
#include "ui/PickBox.h"
#include "ui/StarRow.h"
#include "ui/grid_ui.h"
#include "ui/pages/stock/StockCountDelegate.h"
#include "ui/pages/stock/StockCountModel.h"
#include "ui/pages/stock/StockCountView.h"
#include "ui/ListLayout.h"
#include "ui/pages/stock/StockNav.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These values are also the indexes of the widgets in views_, so buildGrid must insert them in
// this order.
enum View { CountEmpty, CountRows, PickEmpty, PickRows };

// One entry for each of the three cells that _pickCells returns.
const QList<double> pickWidths{2.6, 1.0, -30};

const QString stockCountTask = QStringLiteral("stock count");

using stock_nav::Failure;
using stock_nav::kindOf;

}

// The state is shared, not owned by the page alone, so a coroutine that is still waiting on it can
// finish after the page is gone.
StockCountPage::StockCountPage(QWidget *parent) : RorodPage(parent), state_(std::make_shared<StockCountState>())
{
    setObjectName(QStringLiteral("jr.page"));
    chip_ = new CountChip(QStringLiteral("0"), QStringLiteral("jr.chip"));
    auto *header = new PageHeader({.title = L::t("jr.title"), .back = true, .actions = {chip_}, .badge = true});
    connect(header, &PageHeader::backClicked, this, &StockCountPage::back);
    setHeader(header);
    // When the body cannot be built the page stops here: there is no foot, no scan target and no
    // start, and the widgets of the body may still be null.
    if (!safety_net::buildBody(this, [this] { return list_layout::body(buildFilters(), buildGrid()); }))
        return;
    setFoot(buildFoot());
    ScanTargets::attach(this);
    refresh();
    // The zero timer lets the constructor finish and the event loop take over before the first
    // load starts.
    QTimer::singleShot(0, this, [this] { Crash::act(_start(), stockCountTask); });
}

StockCountPage::~StockCountPage()
{
    ScanTargets::detach(this);
    // The editor's last focus-out comes while the children go: no commit reaches a page half gone.
    if (lines_)
        disconnect(lines_, nullptr, this, nullptr);
}

FilterCard *StockCountPage::buildFilters()
{
    auto *card = new FilterCard;
    store_ = new PickBox({}, -1, QStringLiteral("jr.store"), L::t("jr.pickStock"));
    store_->setFixedHeight(40);
    connect(store_, &PickBox::picked, this, &StockCountPage::_storeChanged);
    search_ = new BoxRorod(QStringLiteral("jr.search"),
                           BoxRorod::Look{.hint = Glyph::plain(L::t("jr.search")), .icon = Sym::search, .height = 42});
    connect(search_, &BoxRorod::submitted, this, [this] { _searchEnter(); });
    pickButton_ = new GhostButton(L::t("jr.pick"), QStringLiteral("jr.pickbtn"));
    pickButton_->setFixedHeight(42);
    connect(pickButton_, &QAbstractButton::clicked, this, &StockCountPage::_togglePick);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(search_, 1);
    line->addWidget(pickButton_);
    card->content()->addWidget(store_);
    card->content()->addLayout(line);
    return card;
}

QWidget *StockCountPage::buildGrid()
{
    auto *head = new StarRow(StockCountDelegate::widths,
                             {grid_ui::headCell(L::t("mb.colItem"), false),
                              grid_ui::headCell(L::t("jr.colBalance"), true, &HeadInk::green),
                              grid_ui::headCell(L::t("jr.colQty")), new QWidget});
    views_ = new QStackedWidget;
    empty_ = grid_ui::emptyNote(L::t("jr.empty") + u'\n' + L::t("jr.snapLegend"), QStringLiteral("jr.empty"));
    lines_ = new StockCountView;
    wireLines();
    pickEmpty_ = grid_ui::emptyNote(L::t("mb.none"), QStringLiteral("jr.pickempty"));
    // The callbacks read state_->picks at the time of the call, so the list holds no items of its
    // own; after picks is replaced, refresh has to reload it.
    pickList_ = new GridList(QStringLiteral("jr.picklist"), pickWidths, 60,
                             {.count = [this] { return int(state_->picks.size()); },
                              .cells = [this](int row) { return _pickCells(row); },
                              .key = [this](int row) {
                                  return QStringLiteral("jr.pick.%1").arg(state_->picks[row].getMID());
                              }});
    // The row is checked against the current picks, which may have been replaced since the tap.
    // _addCount takes the item by value, so a later search cannot pull it away during the await.
    connect(pickList_, &GridList::rowTapped, this, [this](int row) {
        if (row >= 0 && row < state_->picks.size())
            Crash::act(_addCount(state_->picks[row]), stockCountTask);
    });
    views_->insertWidget(CountEmpty, list_layout::noteBox(empty_));
    views_->insertWidget(CountRows, lines_);
    views_->insertWidget(PickEmpty, list_layout::noteBox(pickEmpty_));
    views_->insertWidget(PickRows, pickList_);
    grid_ = new GridFrame(head, views_);
    return grid_;
}

QWidget *StockCountPage::buildFoot()
{
    auto *foot = new FootBar;
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    footCount_ = grid_ui::footCount(QString(), QStringLiteral("jr.footcount"));
    footQty_ = grid_ui::footTotal(QString(), QStringLiteral("jr.footqty"));
    auto *figures = new QHBoxLayout;
    figures->addWidget(footCount_, 1);
    figures->addWidget(footQty_);
    export_ = new GhostButton(L::t("jr.export"), QStringLiteral("jr.export"));
    apply_ = new GreenButton(L::t("jr.apply"), QStringLiteral("jr.apply"), 38);
    export_->setFixedHeight(38);
    connect(export_, &QAbstractButton::clicked, this, [this] { Crash::act(_export(), stockCountTask); });
    connect(apply_, &QAbstractButton::clicked, this, [this] { Crash::act(_apply(), stockCountTask); });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(export_, 1);
    buttons->addWidget(apply_, 1);
    column->addLayout(figures);
    column->addLayout(buttons);
    foot->content()->addLayout(column);
    return foot;
}

// Callers change the state first and call this after. It may run at any point between awaits, so
// it only reads the state and never starts work.
void StockCountPage::refresh()
{
    const StockCountState &s = *state_;
    const int count = int(s.lines.size());
    chip_->setText(QString::number(count));
    list_layout::showOptions(store_, s.widNames, s.widIndex);
    const QString pickLabel = s.picking ? L::f("jr.backToCount", {count}) : L::t("jr.pick");
    // Setting the same label again would ask for a new layout on each refresh, so it is touched
    // only when the text differs.
    if (pickButton_->text() != pickLabel) {
        pickButton_->setText(pickLabel);
        pickButton_->updateGeometry();
    }
    refreshRows();
    // A reload is due only when _showPick has brought a new list. picksShown_ starts at -1; the
    // first _showPick makes picksGen_ 1, the next refresh reloads and stores 1, and later
    // refreshes skip the reload until picksGen_ becomes 2.
    if (s.picking && picksShown_ != picksGen_) {
        picksShown_ = picksGen_;
        pickList_->reload();
    }
    // Repainted even without a reload, because the balances in the cells come from the state and
    // not from the picks alone.
    pickList_->viewport()->update();
    View view = s.lines.isEmpty() ? CountEmpty : CountRows;
    if (s.picking)
        view = s.picks.isEmpty() ? PickEmpty : PickRows;
    views_->setCurrentIndex(view);
    // The head names the columns of the count, which do not fit the pick list.
    grid_->headBand()->setVisible(!s.picking);
    grid_->setBusy(s.busy);
    footCount_->setSource(L::f("jr.count", {count}));
    footQty_->setSource(L::f("jr.qtyTotal", {Fmt::n(s.totalQty())}));
    // Tied to applying and not to busy, so the button stays off through the question and the
    // closing message as well as the sending.
    apply_->setEnabled(!s.applying);
}

// Builds the full list each time and leaves it to the model to find what changed. The quantity
// text comes from the state, so text typed but not yet committed can be carried along with the
// stored line.
void StockCountPage::refreshRows()
{
    QList<CountRowShown> rows;
    rows.reserve(state_->lines.size());
    for (const CountLine &line : state_->lines)
        rows.append(CountRowShown{line, state_->_shownQty(line)});
    lines_->lines()->show(rows);
}

void StockCountPage::wireLines()
{
    connect(lines_, &StockCountView::qtyEdited, this, [this](qint64 id, const QString &text) {
        // An editor may still report a line that has just been deleted; lineById then gives null
        // and the text is dropped.
        if (const CountLine *line = state_->lineById(id))
            state_->_editOf(*line).text = text;
    });
    // The state's text, not the field's: the field may not show yet what a scan just made of it.
    connect(lines_, &StockCountView::qtyCommitted, this, [this](qint64 id) {
        if (const CountLine *line = state_->lineById(id))
            Crash::act(_commitQty(id, state_->_editOf(*line).text), stockCountTask);
    });
    connect(lines_, &StockCountView::deleteClicked, this, [this](qint64 id) { Crash::act(_deleteLine(id), stockCountTask); });
}

// Call it after refresh, so that the model already has the row of a line just added. Nothing opens
// when the item has no line.
void StockCountPage::showCounted(qint64 mid)
{
    if (const CountLine *line = state_->lineOfItem(mid))
        lines_->openField(line->id, false);
}

void StockCountPage::back()
{
    if (state_->picking) {
        _showCount();
        return;
    }
    widgets::pop(this);
}

QCoro::Task<> StockCountPage::onHardwareScan(QString code)
{
    // A scan is dropped while the stores are loading, while the page is hidden, or while another
    // page is on top of it.
    if (!state_->ready || !isVisible() || !PageStack::isCurrent(this))
        co_return;
    search_->setText(code);
    co_await _resolve(code.trimmed());
}

QCoro::Task<> StockCountPage::_start()
{
    const std::shared_ptr<StockCountState> s = state_;
    const Attempt::Steps steps{.raisesFailure = true};
    const Attempt done = co_await Attempt::on(this, s->_loadStores(), steps);
    if (!done.shown)
        co_return;
    // Set only once the stores are there. _storeChanged, _searchEnter and onHardwareScan all check
    // it, since without a store list they have nothing to work on.
    s->ready = true;
    refresh();
    co_await _loadLines();
}

// Works in two steps: the stored lines are shown at once, then the balances of the chosen store
// are fetched and the page is drawn again if that call returned true. A failure in the second step
// leaves the lines on show.
QCoro::Task<> StockCountPage::_loadLines()
{
    QPointer<StockCountPage> alive(this);
    const std::shared_ptr<StockCountState> s = state_;
    const Attempt loaded = co_await Attempt::of(s->_loadLines());
    if (!alive)
        co_return;
    refresh();
    if (loaded.failure) {
        co_await _storeFailed(loaded);
        co_return;
    }
    const qint64 wid = s->selWid();
    // No store is chosen, so there are no balances to ask for.
    if (wid <= 0)
        co_return;
    // The failure is not shown by this attempt, because _storeFailed below shows it after ending
    // busy; otherwise it would be told twice.
    const Attempt::Steps steps{.showsFailure = false};
    const Attempted<bool> refreshed = co_await Attempt::on(alive.data(), s->_refreshBalances(wid), steps);
    if (!refreshed.shown)
        co_return;
    if (refreshed.failure)
        co_await _storeFailed(refreshed);
    else if (refreshed.value)
        refresh();
}

// Ends busy before the failure is shown, so the page does not look at work behind the message. The
// attempt is taken by value and so lives as long as this coroutine.
QCoro::Task<> StockCountPage::_storeFailed(Attempt ended)
{
    state_->busy = false;
    refresh();
    const Attempt::Steps steps;
    co_await Attempt::take(this, ended, steps);
}

void StockCountPage::_storeChanged(int index)
{
    state_->widIndex = index;
    refresh();
    // Before the stores are loaded only the index is kept; _start loads the lines itself once it
    // is done.
    if (!state_->ready)
        return;
    // The picks were searched for the previous store, so the page goes back to the count before
    // the new lines load.
    _showCount();
    Crash::act(_loadLines(), stockCountTask);
}

void StockCountPage::_searchEnter()
{
    if (!state_->ready)
        return;
    const QString term = search_->text().trimmed();
    // Enter on an empty field opens the pick list with an empty term, while any text is treated as
    // a code to resolve.
    if (term.isEmpty())
        Crash::act(_openPick(QString()), stockCountTask);
    else
        Crash::act(_resolve(term), stockCountTask);
}

// On success busy is left on, and the caller must end it once it has used the items, as _resolve
// and _openPick do. With no store or after a failure the result is nullopt and busy is off, so the
// caller can just return.
QCoro::Task<std::optional<QList<PosItem>>> StockCountPage::_lookup(QString term)
{
    const std::shared_ptr<StockCountState> s = state_;
    if (s->selWid() <= 0) {
        co_await widgets::showMessage(this, QString(), L::t("jr.needStock"));
        co_return std::nullopt;
    }
    s->busy = true;
    refresh();
    Attempt::Steps steps;
    // Ends busy on failure only; on success the caller still has work to do and the page should go
    // on showing it.
    steps.settle = [this, s](const Attempt &done) {
        if (!done.failure)
            return;
        s->busy = false;
        refresh();
    };
    steps.showsFailure = false;
    const Attempted<QList<PosItem>> found = co_await Attempt::on(this, s->_search(term), steps);
    if (found.ok()) {
        const QList<PosItem> items = found.value;
        co_return items;
    }
    if (found.shown)
        co_await _lookupFailed(found.failure);
    co_return std::nullopt;
}

// _decide sorts the matches into three outcomes: one item to add at once, several to choose from,
// or nothing found. Each path that goes on after _lookup ends busy, either here or through
// _storeFailed.
QCoro::Task<> StockCountPage::_resolve(QString code)
{
    QPointer<StockCountPage> alive(this);
    const std::shared_ptr<StockCountState> s = state_;
    const std::optional<QList<PosItem>> items = co_await _lookup(code);
    if (!alive || !items)
        co_return;
    const CountLookup found = StockCountState::_decide(*items, code);
    if (found.kind == CountLookup::Kind::Add) {
        const Attempt added = co_await Attempt::of(s->_addCount(*found.item));
        if (!alive)
            co_return;
        if (added.failure) {
            co_await _storeFailed(added);
            co_return;
        }
        // The order matters: refresh puts the new line into the model, _afterScanAdd returns to
        // the count and gives the focus to the search field, and showCounted comes last so that
        // the quantity field is the one left open.
        refresh();
        _afterScanAdd();
        showCounted(found.item->getMID());
    } else if (found.kind == CountLookup::Kind::Pick) {
        _showPick(found.items);
    }
    // Busy ends before the message below, which waits for the user.
    s->busy = false;
    refresh();
    if (found.kind == CountLookup::Kind::NotFound)
        co_await widgets::showMessage(this, QString(), L::t("jr.notFound"));
}

// A missing item is an ordinary answer and gets no title, while other failures are shown under the
// error title.
QCoro::Task<> StockCountPage::_lookupFailed(std::exception_ptr failure)
{
    const QString title = kindOf(failure) == Failure::Missing ? QString() : L::t("error");
    co_await error_text::showError(this, failure, title);
}

void StockCountPage::_afterScanAdd()
{
    _showCount();
    search_->setText(QString());
    search_->editor()->setFocus();
}

void StockCountPage::_togglePick()
{
    if (state_->picking)
        _showCount();
    else
        Crash::act(_openPick(search_->text().trimmed()), stockCountTask);
}

QCoro::Task<> StockCountPage::_openPick(QString term)
{
    QPointer<StockCountPage> alive(this);
    const std::optional<QList<PosItem>> items = co_await _lookup(term);
    if (!alive || !items)
        co_return;
    state_->busy = false;
    _showPick(*items);
    refresh();
}

// Does not redraw: both callers refresh after it. Raising picksGen_ is what makes that refresh
// reload the list, even when the new items equal the old ones.
void StockCountPage::_showPick(QList<PosItem> items)
{
    state_->picks = std::move(items);
    state_->picking = true;
    ++picksGen_;
}

void StockCountPage::_showCount()
{
    // The focus is given up before the view switches, so whatever a field does on focus-out
    // happens while the old view is still in place.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    state_->picking = false;
    refresh();
}

QCoro::Task<> StockCountPage::_addCount(PosItem item)
{
    QPointer<StockCountPage> alive(this);
    const std::shared_ptr<StockCountState> s = state_;
    const qint64 mid = item.getMID();
    const Attempt added = co_await Attempt::of(s->_addCount(item));
    if (!alive)
        co_return;
    refresh();
    if (added.failure) {
        co_await _storeFailed(added);
        co_return;
    }
    // Comes after refresh, as the row has to be in the model before its field can open.
    showCounted(mid);
}

QCoro::Task<> StockCountPage::_commitQty(qint64 lineId, QString text)
{
    QPointer<StockCountPage> alive(this);
    const std::shared_ptr<StockCountState> s = state_;
    const Attempted<bool> committed = co_await Attempt::of(s->_commitQty(lineId, text));
    if (!alive)
        co_return;
    refresh();
    // The page was already redrawn from the state, so the failure is told over figures that match
    // what the state holds.
    if (committed.failure)
        co_await _storeFailed(committed);
}

// Stores the texts typed but not yet committed, one after another. A failure is not caught here:
// it ends the loop and reaches _apply through its Attempt.
QCoro::Task<> StockCountPage::_commitFocused()
{
    const std::shared_ptr<StockCountState> s = state_;
    for (const qint64 id : s->_pendingEdits()) {
        // Looked up anew for each id, because a line may vanish during the await of the one
        // before. The text is copied for the same reason: the pointer must not be used after the
        // next await.
        const CountLine *line = s->lineById(id);
        if (!line)
            continue;
        const QString text = s->_editOf(*line).text;
        co_await s->_commitQty(id, text);
    }
}

QCoro::Task<> StockCountPage::_deleteLine(qint64 lineId)
{
    QPointer<StockCountPage> alive(this);
    const std::shared_ptr<StockCountState> s = state_;
    const CountLine *line = s->lineById(lineId);
    if (!line)
        co_return;
    // The name goes into the question before the await, and after it only lineId is used, as the
    // line pointer may no longer be valid.
    const QString question = L::f("jr.delAsk", {line->name});
    const bool yes = co_await widgets::ask(this, QString(), question);
    if (!alive || !yes)
        co_return;
    const Attempt deleted = co_await Attempt::of(s->_deleteLine(lineId));
    if (!alive)
        co_return;
    refresh();
    if (deleted.failure)
        co_await _storeFailed(deleted);
}

QCoro::Task<> StockCountPage::_export()
{
    QPointer<StockCountPage> alive(this);
    const std::shared_ptr<StockCountState> s = state_;
    if (s->lines.isEmpty()) {
        co_await widgets::showMessage(this, QString(), L::t("jr.exportEmpty"));
        co_return;
    }
    s->busy = true;
    refresh();
    const QString title = L::t("jr.title") + QStringLiteral(" — ") + s->selName();
    const QPointer<QWidget> context(this);
    QByteArray bytes;
    QString name;
    std::exception_ptr failure;
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and shown
    // at the end, together with a failure of the sharing itself.
    try {
        bytes = s->exportBytes();
        name = s->exportFileName(Clock::now());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        const Attempt shared = co_await Attempt::of(Desk::shareFile(context, name, bytes, title));
        failure = shared.failure;
    }
    if (!alive)
        co_return;
    s->busy = false;
    refresh();
    if (failure)
        co_await error_text::showError(this, failure, L::t("error"));
}

// Runs in a fixed order: store pending edits, settle the focus, check that there is a store and at
// least one line, ask, then send. The checks come after the commits so that they see the lines as
// they will be sent.
QCoro::Task<> StockCountPage::_apply()
{
    QPointer<StockCountPage> alive(this);
    const std::shared_ptr<StockCountState> s = state_;
    // Set before anything is awaited: a second press while this one runs must not send again.
    if (s->applying)
        co_return;
    s->applying = true;
    refresh();
    const Attempt committed = co_await Attempt::of(_commitFocused());
    if (!alive)
        co_return;
    if (committed.failure) {
        // Cleared before _storeFailed, whose refresh then turns the button on again.
        s->applying = false;
        co_await _storeFailed(committed);
        co_return;
    }
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // One turn of the event loop lets work posted by the loss of focus run before the lines are
    // counted and sent.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!alive)
        co_return;
    const qint64 wid = s->selWid();
    if (wid <= 0) {
        co_await _stopApply(L::t("jr.needStock"));
        co_return;
    }
    if (s->lines.isEmpty()) {
        co_await _stopApply(L::t("jr.exportEmpty"));
        co_return;
    }
    const QString question = L::f("jr.applyAsk", {int(s->lines.size()), s->selName()});
    const bool yes = co_await widgets::ask(this, L::t("warn"), question);
    if (!alive)
        co_return;
    if (!yes) {
        s->applying = false;
        refresh();
        co_return;
    }
    s->busy = true;
    refresh();
    // applying stays set on this path; _sendApply clears it after the user has seen the result.
    co_await _sendApply(wid);
}

QCoro::Task<> StockCountPage::_sendApply(qint64 wid)
{
    QPointer<StockCountPage> alive(this);
    const std::shared_ptr<StockCountState> s = state_;
    // What the answer applies to is fixed now: the store may be switched and the page closed meanwhile.
    const QDateTime at = Clock::now();
    const JsonObjectPtr payload = s->applyPayload(at);
    const QString descr = s->pendingDescription();
    const double total = s->totalQty();
    const QString scope = AppSession::scope();
    // The lines as sent are passed along with the payload, so that lines counted during the wait
    // can be told apart from them.
    const QList<CountSent> sent = s->sentLines();
    const Attempted<CountApply::Outcome> sending =
        co_await Attempt::of(CountApply::apply(payload, descr, total, scope, wid, sent));
    const std::exception_ptr failure = sending.failure;
    const CountApply::Outcome &outcome = sending.value;
    Attempt::Steps steps;
    steps.settle = [this, s, wid, &outcome](const Attempt &) {
        s->busy = false;
        // Lines left over are taken into the state only if the same store is still chosen. If
        // store 3 was sent and the user has moved to store 5, the lines of store 3 must not
        // replace those now on show.
        if (outcome.left && s->selWid() == wid)
            s->_takeLeft(*outcome.left);
        refresh();
    };
    // The failure is told below under a title that depends on its kind.
    steps.showsFailure = false;
    const Attempt done = co_await Attempt::take(alive.data(), sending, steps);
    if (!done.shown)
        co_return;
    if (failure) {
        const QString title = L::t(kindOf(failure) == Failure::OnlineOnly ? "warn" : "error");
        co_await Attempt::tell(this, done, title);
    } else {
        co_await widgets::showMessage(this, L::t(_appliedTitle(outcome)), _appliedText(outcome));
    }
    if (!alive)
        co_return;
    // Only now may another apply start, after the message about this one has been closed.
    s->applying = false;
    refresh();
}

// Returns the key of a text, which the caller passes through L::t. A held outcome is a warning
// whatever the answer says, and no answer at all counts as an error.
const char *StockCountPage::_appliedTitle(const CountApply::Outcome &outcome)
{
    if (outcome.held)
        return "warn";
    return outcome.answer && outcome.answer->ok() ? "done" : "error";
}

QString StockCountPage::_appliedText(const CountApply::Outcome &outcome)
{
    const std::optional<SaveResponse> &answer = outcome.answer;
    const QString said = answer ? answer->message().value_or(QString()) : QString();
    // Without a good answer the server's own message is shown if it has one, or else a general
    // text.
    if (!answer || !answer->ok())
        return said.isEmpty() ? L::t("svc.unexpected") : said;
    // The first match wins: held shows the message as it came, queued shows its own text, an empty
    // message becomes the plain done text, and otherwise the message itself is shown.
    QString text = outcome.held ? said : answer->queued() ? L::t("jr.applyQueued") : said.isEmpty() ? L::t("done") : said;
    // Counted while the apply waited: these lines were not sent and stay.
    if (outcome.left && !outcome.left->isEmpty())
        text += u'\n' + L::f("jr.applyKept", {int(outcome.left->size())});
    return text;
}

// Turns the button on again before the message, so a stopped apply can be retried as soon as the
// message is closed.
QCoro::Task<> StockCountPage::_stopApply(QString text)
{
    state_->applying = false;
    refresh();
    co_await widgets::showMessage(this, QString(), text);
}

QList<GridCell> StockCountPage::_pickCells(int row) const
{
    const StockCountState &s = *state_;
    const PosItem &item = s.picks[row];
    const double balance = s._balOf(item.getMID(), &item);
    // The sign marks a balance that is known but not live: a stored balance of 5 is shown with ≈
    // in front, a live one without it.
    const QString approx = s.bal && !s.balLive ? QStringLiteral("≈") : QString();
    const QString sub =
        StockCountDelegate::subText(item.getNum().value_or(QString()), item.getCode().value_or(QString()));
    return {
        GridCell{.texts = {{StockCountState::_name(item), T::reg(12, C::ink()), 2},
                           {sub, T::reg(10, C::muted()), 1}}},
        GridCell{.texts = {{approx + Fmt::n(balance), T::reg(11.5, StockCountDelegate::balColor(balance)), 1, true,
                            Qt::LeftToRight}}},
        GridCell{.texts = {}, .icon = Sym::plus, .iconColor = &C::accent},
    };
}
