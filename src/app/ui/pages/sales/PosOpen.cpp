/*
 * Brings the point of sale from opening to ready, and makes its header text and view mode.
 * _peekRows can paint cached rows first, then _start runs _init, which sends _initSteps through
 * _sortFailures, the place where a lost session or a failure is dealt with. _initSteps starts
 * several requests early and collects them later, in an order set by what depends on the book.
 * Answers wait in locals until the alive() token shows that the state still exists.
 */
#include "ui/pages/sales/PosState.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "data/OfflineDataMissing.h"
#include "data/Settings.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"

#include <QRandomGenerator>

namespace {

// Gives the "no tax" answer as a task, so _initSteps can wait for it in the same way as for a real
// request.
QCoro::Task<std::pair<double, qint64>> noTaxData() { co_return std::pair<double, qint64>(0.0, 0); }

}

void PosState::_peekRows()
{
    const std::optional<BookDefaults> found = Data::peekBook(tp, prop);
    if (!found || tp == 23)
        return;
    const qint64 own = AppSession::user().stockId();
    // The user's own store goes before the book's: with own store 3 and book store 8, the rows of
    // store 3 are looked up.
    const qint64 store = own >= 1 ? own : found->wid();
    const std::optional<Data::Items> painted = Data::peekCatalog(store, found->branchId());
    // A book with a rate base is not painted early, because its rate pricing is loaded only later
    // in _initSteps.
    if (!painted || found->rateBase() != 0)
        return;
    book = std::move(found);
    peeked = painted;
    items = _stockFiltered(*painted);
    _showItems();
}

QCoro::Task<> PosState::_start(std::optional<Picked> presetCustomer, std::optional<SerialPreset> preset)
{
    const std::weak_ptr<char> life = alive();
    if (presetCustomer && shown()) {
        customer = presetCustomer;
        Crash::run(_loadCustVat(), PosState::crashTask());
    }
    co_await _init();
    // The preset line waits until the opening loads have ended, and is left out if the page was
    // closed meanwhile.
    if (life.expired() || !preset || !shown())
        co_return;
    _addPresetLine(*preset);
}

QCoro::Task<> PosState::_init() { co_await _sortFailures(_initSteps()); }

// Runs the given steps and sorts the outcome: a lost session goes to the login page, and any other
// end clears busy and redraws before a failure is shown. The task is taken by value, so it stays
// alive while this coroutine waits.
QCoro::Task<> PosState::_sortFailures(QCoro::Task<> steps)
{
    const std::weak_ptr<char> life = alive();
    const Attempt done = co_await Attempt::of(std::move(steps));
    if (life.expired())
        co_return;
    if (done.lost) {
        hooks.toLogin();
        co_return;
    }
    if (!shown())
        co_return;
    busy = false;
    hooks.rebuild();
    if (done.failure && hooks.showError)
        co_await hooks.showError(done.failure, L::t(QStringLiteral("error")));
}

QCoro::Task<> PosState::_initSteps()
{
    const std::weak_ptr<char> life = alive();
    _setBusy();
    // QCoro tasks start when called, so these three requests run while the book is loading.
    // Waiting for each one here would put them one after the other.
    QCoro::Task<std::optional<ResetAccounts>> accounts = _resetAccountsSafe();
    QCoro::Task<QString> number = Data::maxNumInvoice(tp, prop);
    QCoro::Task<QList<CatItem>> categories = Data::categories();
    // Each answer is held apart until the page is known to be still open: a page closed
    // meanwhile is gone, and nothing may be written into it.
    std::optional<BookDefaults> found;
    bool missing = false;
    try {
        found = co_await Data::bookDefaults(tp, prop);
    } catch (const OfflineDataMissing &) {
        // Only noted in a local, as the state may already be gone. Other exceptions leave this
        // method and reach _sortFailures.
        missing = true;
    }
    if (life.expired())
        co_return;
    book = std::move(found);
    if (missing)
        bookMissing = true;
    taxId = book ? book->taxId() : 0;
    std::optional<RatePricing> pricing = co_await _loadRate(book);
    if (life.expired())
        co_return;
    rates = std::move(pricing);
    // With rate pricing in force, the catalogue peeked at earlier is no longer kept.
    if (rates)
        peeked.reset();
    Crash::run(_keepReports(), PosState::crashTask());
    Crash::run(_keepEssentials(), PosState::crashTask());
    // Needs taxId from the book, so it cannot start sooner. It runs beside the loading of the
    // items and is collected last.
    QCoro::Task<std::pair<double, qint64>> tax = taxId < 1 ? noTaxData() : Data::taxData(taxId);
    co_await _loadItems();
    if (life.expired())
        co_return;
    // A failure leaves an empty category bar, no message.
    const std::optional<QList<CatItem>> read = co_await Attempt::orNothing(std::move(categories));
    if (life.expired())
        co_return;
    cats = _validCats(read.value_or(QList<CatItem>()));
    std::optional<ResetAccounts> reset = co_await accounts;
    if (life.expired())
        co_return;
    resetAccs = std::move(reset);
    QString next = co_await number;
    if (life.expired())
        co_return;
    invNum = std::move(next);
    pubNum = _newPubNum();
    const std::pair<double, qint64> taxData = co_await tax;
    if (life.expired())
        co_return;
    taxRate = taxData.first;
    if (!shown())
        co_return;
    // _numText reads invNum, pubNum and taxRate, so the header is made only after all three are
    // set.
    headerSub = _numText();
    hooks.rebuild();
}

void PosState::_setBusy()
{
    if (busy)
        return;
    busy = true;
    // When vms already has entries, the flag is set without a redraw of its own.
    if (vms.isEmpty())
        hooks.rebuild();
}

QCoro::Task<> PosState::_keepReports()
{
    const std::weak_ptr<char> life = alive();
    std::optional<PrintReportsInfo> found;
    try {
        found = co_await Data::printReports(tp, prop);
    } catch (...) {
        co_return;
    }
    if (!life.expired())
        reports = found;
}

QCoro::Task<> PosState::_keepEssentials()
{
    const std::weak_ptr<char> life = alive();
    std::optional<EssentialsInfo> found;
    try {
        found = co_await Data::essentials();
    } catch (...) {
        co_return;
    }
    // An empty answer does not replace essentials that another load has already stored.
    if (!life.expired() && found)
        essentials = found;
}

// Takes the book by value and uses no member after its wait, so it needs no alive() token. The
// caller tests its own before storing the result.
QCoro::Task<std::optional<RatePricing>> PosState::_loadRate(std::optional<BookDefaults> forBook)
{
    if (!forBook || forBook->rateBase() == 0)
        co_return std::nullopt;
    std::optional<RatePricing::Bases> map;
    if (forBook->rateBase() != 4) {
        // The outer optional is empty when the request failed, the inner one when there are no
        // bases. Both end as an empty map, and RatePricing::of is still called.
        const std::optional<std::optional<RatePricing::Bases>> read =
            co_await Attempt::orNothing(Data::ratePricesMap(forBook->rateBase(), forBook->branchId()));
        map = read.value_or(std::nullopt);
    }
    const std::optional<RatePricing> pricing = RatePricing::of(*forBook, map);
    co_return pricing;
}

QCoro::Task<std::optional<ResetAccounts>> PosState::_resetAccountsSafe()
{
    std::optional<ResetAccounts> found;
    try {
        // Only missing offline data counts as "no accounts". Other failures surface where
        // _initSteps waits for this task.
        found = co_await Data::resetAccounts(tp, prop);
    } catch (const OfflineDataMissing &) {
        found.reset();
    }
    co_return found;
}

QList<CatItem> PosState::_validCats(const QList<CatItem> &all)
{
    QList<CatItem> kept;
    for (const CatItem &cat : all) {
        bool ok = false;
        const qint64 id = cat.id().trimmed().toLongLong(&ok);
        // Keeps the order and drops ids that are not whole numbers above 0: "12" stays, while "0",
        // "-3" and "x" go.
        if (ok && id > 0)
            kept.append(cat);
    }
    return kept;
}

// bounded gives 0 to 899999, so the number lies between 100000 and 999999 and has six digits.
qint64 PosState::_newPubNum() { return 100000 + qint64(QRandomGenerator::global()->bounded(900000)); }

QString PosState::_numLabel() const
{
    const QString number =
        invNum == Data::offlineNumber ? L::f(QStringLiteral("pos.pubNo"), {pubNum}) : invNum;
    return L::f(QStringLiteral("pos.invNo"), {number, Fmt::day(Clock::now())});
}

QString PosState::_numText() const
{
    QString text = _numLabel() + _taxSuffix();
    if (bookMissing)
        text += QStringLiteral(" · ") + L::t(QStringLiteral("pos.needBookAccs"));
    return text;
}

QString PosState::_taxSuffix() const
{
    if (taxRate <= 0)
        return QString();
    return L::f(QStringLiteral("pos.taxSuffix"), {Fmt::upTo(taxRate, 1)});
}

bool PosState::listMode()
{
    // Decided on first use and then remembered. The Orvane layout starts outside list mode without
    // reading the setting, and elsewhere a missing setting counts as 1, the list.
    if (!_listMode)
        _listMode = !orvane && Settings::integer(QStringLiteral("PosViewMode"), 1) == 1;
    return *_listMode;
}

void PosState::_toggleView()
{
    // Goes through listMode() because _listMode may still be empty: the first toggle then starts
    // from the stored setting. In the Orvane layout the change is not saved.
    _listMode = !listMode();
    hooks.rebuild();
    if (!orvane)
        Settings::put(QStringLiteral("PosViewMode"), *_listMode ? 1 : 0);
}
