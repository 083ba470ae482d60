/*
 * Holds the count of one store: chooses the store, loads its saved lines, sets balances beside
 * them, turns scans and typed figures into quantities, and builds the export and the apply
 * document. _loadStores comes first, since the selected store steers the lines, balances and
 * search. Adds, commits and deletions are written to the local store before lines changes, and
 * each then raises lineChanges_, so an overlapping _loadLines reads again. During a co_await the
 * lines can be replaced or removed, so code that resumes finds its line again by id and keeps no
 * pointer across the wait.
 */
#include "ui/pages/stock/StockCountState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "core/NumText.h"
#include "data/CountStore.h"
#include "data/Data.h"
#include "data/LocalStore.h"
#include "export/Xlsx.h"
#include "net/Api.h"
#include "net/BookDefaults.h"
#include "net/BookItem.h"
#include "net/JsonList.h"
#include "net/JsonObject.h"
#include "net/MenuInfo.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "sync/Completion.h"
#include "ui/Attempt.h"

#include <cmath>

namespace {

// Figures closer than this count as equal, so the rounding of doubles, as in 0.1 + 0.2 against
// 0.3, causes no write.
constexpr double same = 1e-7;

qint64 storeIdOf(const NamedItem &store)
{
    // An id that is not a whole number becomes 0, which _takeStores leaves out along with
    // everything else below 1.
    bool ok = false;
    const qint64 id = store.id().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// The count's defaults come from the first sale book, else the first order book.
QCoro::Task<std::optional<BookDefaults>> countBook(QList<BookItem> sale, QList<BookItem> orders)
{
    // Stays empty when both lists are empty; _takeBook then leaves branch and bookWid as they
    // were.
    std::optional<BookDefaults> book;
    if (!sale.isEmpty())
        book = co_await Data::bookDefaults(22, sale.first().prop());
    else if (!orders.isEmpty())
        book = co_await Data::bookDefaults(37, orders.first().prop());
    const std::optional<BookDefaults> kept = book;
    co_return kept;
}

}

qint64 StockCountState::selWid() const
{
    // An index of -1, or one past the list, gives 0, which _loadLines and _addOne take as no
    // store.
    return widIndex >= 0 && widIndex < wids.size() ? wids[widIndex] : 0;
}

QString StockCountState::selName() const
{
    return widIndex >= 0 && widIndex < widNames.size() ? widNames[widIndex] : QString();
}

const CountLine *StockCountState::lineById(qint64 id) const
{
    // The pointer leads into lines and is good only until that list changes, so it must not be
    // kept over a co_await.
    for (const CountLine &line : lines)
        if (line.id == id)
            return &line;
    return nullptr;
}

CountLine *StockCountState::_line(qint64 id) { return const_cast<CountLine *>(lineById(id)); }

const CountLine *StockCountState::lineOfItem(qint64 mid) const
{
    // The first match is the answer; the queue in _addCount is what keeps an item from getting a
    // second line.
    for (const CountLine &line : lines)
        if (line.mid == mid)
            return &line;
    return nullptr;
}

double StockCountState::totalQty() const
{
    double total = 0;
    for (const CountLine &line : lines)
        total += line.qty;
    return total;
}

QCoro::Task<> StockCountState::_loadStores()
{
    branch = AppSession::user().branchId();
    const MenuInfo menu = AppSession::menu();
    const QList<BookItem> sale = menu.sale();
    const QList<BookItem> orders = menu.orders();
    // The outer optional is empty when the attempt failed, the inner one when there was no book.
    // The book is taken before the stores because _takeStores may fall back on bookWid.
    const std::optional<std::optional<BookDefaults>> book = co_await Attempt::orNothing(countBook(sale, orders));
    if (book)
        _takeBook(*book);
    const std::optional<std::optional<EssentialsInfo>> essentials = co_await Attempt::orNothing(Data::essentials());
    // A failed read leaves the stores as they were, while an empty answer goes on and clears them.
    if (!essentials)
        co_return;
    _takeStores(*essentials);
}

void StockCountState::_takeBook(const std::optional<BookDefaults> &book)
{
    if (!book)
        return;
    // The user's own branch wins; the book's steps in only when that one is below 1.
    if (branch < 1)
        branch = book->branchId();
    bookWid = book->wid();
}

void StockCountState::_takeStores(const std::optional<EssentialsInfo> &essentials)
{
    wids.clear();
    widNames.clear();
    if (essentials) {
        for (const NamedItem &store : essentials->stocks()) {
            const qint64 id = storeIdOf(store);
            if (id < 1)
                continue;
            // Both lists grow together, since widIndex points into wids and widNames alike.
            wids << id;
            widNames << (store.name().isEmpty() ? QString::number(id) : store.name());
        }
    }
    // With stores 3, 5 and 8 and an own store 5, widIndex becomes 1. An own store 9 is not found
    // and the first store is taken; bookWid is asked only when the user has no store.
    const qint64 own = AppSession::user().stockId();
    const qint64 preferred = own > 0 ? own : bookWid;
    widIndex = int(wids.indexOf(preferred));
    if (widIndex < 0)
        widIndex = wids.isEmpty() ? -1 : 0;
}

QCoro::Task<> StockCountState::_loadLines()
{
    const qint64 wid = selWid();
    QList<CountLine> loaded;
    if (wid > 0) {
        // The read runs on a worker: what was counted or typed meanwhile is read again with the rest.
        quint64 seen = 0;
        do {
            // Noted before the await, so that a change landing during it shows in the comparison:
            // 4 here and 5 after the read means the list may lack that change.
            seen = lineChanges_;
            loaded = co_await CountStore::lines(AppSession::scope(), wid);
        } while (seen != lineChanges_);
    }
    // A store picked again while this one loaded has its own load.
    if (wid != selWid())
        co_return;
    // With no store selected the list is empty, so the old lines are cleared. Texts typed but not
    // committed go with them.
    lines = loaded;
    _resetEdits();
}

QCoro::Task<> StockCountState::_ensureBalances(qint64 wid, bool force)
{
    // The balances held are good for one pair of store and branch; force reads again even when the
    // pair matches.
    if (!force && bal && wid == balWid && branch == balBranch)
        co_return;
    const std::optional<std::optional<Data::Amounts>> read =
        co_await Attempt::orNothing(Data::stockBalances(wid, branch));
    if (!read)
        co_return;
    const std::optional<Data::Amounts> got = *read;
    // An empty answer for the store already held keeps its older balances. For another store they
    // must go, as they would show the wrong store's figures.
    if (!got && wid == balWid && bal)
        co_return;
    bal = got;
    balWid = wid;
    balBranch = branch;
    balLive = got.has_value() && !AppSession::offline();
}

QCoro::Task<bool> StockCountState::_refreshBalances(qint64 wid)
{
    co_await _ensureBalances(wid, true);
    if (!bal)
        co_return false;
    const QDateTime now = Clock::now();
    QList<CountLine> moved;
    for (CountLine &line : lines) {
        if (line.wid != wid)
            continue;
        const double b = _balOf(line.mid);
        // A line is touched only when its figure or its live mark differs: 5 against 5.00000001
        // with the same mark is skipped and keeps its earlier balanceAt.
        if (std::abs(b - line.balance) < same && line.balanceLive == balLive)
            continue;
        line.balance = b;
        line.balanceAt = now;
        line.balanceLive = balLive;
        moved << line;
    }
    // Saved in one call after the loop, so no co_await can let lines change while it is being
    // walked.
    co_await CountStore::saveBalances(moved);
    co_return !moved.isEmpty();
}

double StockCountState::_balOf(qint64 mid, const PosItem *item) const
{
    // Once balances are loaded, an item absent from them has 0; the item's own figure serves only
    // while there are none.
    if (bal)
        return bal->value(mid, 0.0);
    return item ? item->getMatBalance() : 0.0;
}

QCoro::Task<QList<PosItem>> StockCountState::_search(QString term)
{
    // Read once, so that balances and catalogue are of the same store even if another is picked
    // during the first wait.
    const qint64 wid = selWid();
    co_await _ensureBalances(wid);
    co_return co_await Data::posCatalog(term, 0, wid, branch, true, {}, true);
}

bool StockCountState::_sameCode(const std::optional<QString> &value, const QString &code)
{
    // A blank code matches nothing; otherwise an empty input would hit any item without a code.
    if (!value || value->trimmed().isEmpty())
        return false;
    return value->trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0;
}

CountLookup StockCountState::_decide(const QList<PosItem> &items, const QString &code)
{
    // An exact code or number wins even among several results: ab12 adds the item coded AB12
    // without asking. Failing that, a lone result is added whatever its code, and several are
    // offered to pick from.
    for (const PosItem &item : items)
        if (_sameCode(item.getCode(), code) || _sameCode(item.getNum(), code))
            return {CountLookup::Kind::Add, item, {}};
    if (items.size() == 1)
        return {CountLookup::Kind::Add, items.first(), {}};
    if (items.isEmpty())
        return {};
    return {CountLookup::Kind::Pick, std::nullopt, items};
}

QCoro::Task<> StockCountState::_addCount(PosItem item)
{
    // Adds take turns: one item must never get two lines, and the store may
    // keep an add waiting while it opens.
    const std::shared_ptr<Completion> before = addTail_;
    // The new tail is set before the first co_await, so the adds form a chain: a third call waits
    // for the second, not for the first.
    const auto mine = std::make_shared<Completion>();
    addTail_ = mine;
    if (before)
        co_await Completion::wait(before);
    // The exception is held until the turn is passed on; if it left at once, the adds queued
    // behind would wait forever.
    std::exception_ptr failure;
    try {
        co_await _addOne(item);
    } catch (...) {
        failure = std::current_exception();
    }
    mine->complete(true);
    // Only the last in the queue clears the tail. If another add has joined since, the tail is
    // that one's and must stay.
    if (addTail_ == mine)
        addTail_.reset();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> StockCountState::_addOne(PosItem item)
{
    const qint64 wid = selWid();
    if (wid <= 0)
        co_return;
    const CountLine *existing = lineOfItem(item.getMID());
    if (!existing) {
        CountLine line;
        line.scope = AppSession::scope();
        line.wid = wid;
        line.mid = item.getMID();
        line.num = item.getNum().value_or(QString());
        line.code = item.getCode().value_or(QString());
        line.unitName = item.getUnitName().value_or(QString());
        line.name = _name(item);
        line.qty = 1;
        line.balance = _balOf(line.mid, &item);
        line.balanceAt = Clock::now();
        // Without loaded balances the figure came from the item, so the mark follows the session
        // and not balLive.
        line.balanceLive = bal ? balLive : !AppSession::offline();
        const CountLine saved = co_await LocalStore::saveCountLine(line);
        // The line is saved in any case, but is shown only if its store is still the selected one.
        if (selWid() == wid) {
            lines.append(saved);
            _touched();
        }
        co_return;
    }
    const qint64 id = existing->id;
    // A field reading 7 over a stored 3 is committed first, so the add ends at 8 and not at 4.
    if (_pendingEdits().contains(id)) {
        const QString typed = edits.value(id).text;
        co_await _commitQty(id, typed);
    }
    // Looked up anew, as the line may have been deleted while the commit waited.
    const CountLine *line = lineById(id);
    if (!line)
        co_return;
    CountLine more = *line;
    more.qty += 1;
    const CountLine saved = co_await LocalStore::saveCountLine(more);
    if (CountLine *kept = _line(id)) {
        *kept = saved;
        _touched();
    }
    // The field must follow the new quantity, or its old text would count as a pending edit and be
    // committed over this add.
    if (edits.contains(id))
        edits[id].text = _q(saved.qty);
}

QString StockCountState::_name(const PosItem &item)
{
    // The server API already put the name in the interface language under "GetANa".
    const QString shown = item.getANa().value_or(QString());
    return shown.trimmed().isEmpty() ? item.getENa().value_or(QString()) : shown;
}

CountEdit &StockCountState::_editOf(const CountLine &line)
{
    // A first call creates the entry with the stored quantity, so it does not count as pending.
    // The reference lasts only until edits changes, as a growing QHash moves its entries.
    auto found = edits.find(line.id);
    if (found == edits.end())
        found = edits.insert(line.id, CountEdit{_q(line.qty)});
    return *found;
}

QString StockCountState::_shownQty(const CountLine &line) const
{
    const auto typed = edits.constFind(line.id);
    return typed == edits.cend() ? _q(line.qty) : typed->text;
}

// Field texts set from a stored quantity all pass through here: _pendingEdits compares strings, so
// a second format would make an untouched field look edited.
QString StockCountState::_q(double x) { return Api::invariant(x); }

QCoro::Task<bool> StockCountState::_commitQty(qint64 lineId, QString text)
{
    const CountLine *line = lineById(lineId);
    if (!line)
        co_return false;
    bool read = false;
    const double v = NumText::normalize(text).toDouble(&read);
    // Unreadable, negative or unchanged input writes nothing and puts the stored figure back, so
    // 05 typed over 5 stops being pending. A 0 is accepted as a count.
    if (!read || v < 0 || std::abs(v - line->qty) < same) {
        if (edits.contains(lineId))
            edits[lineId].text = _q(line->qty);
        co_return false;
    }
    // The change is made on a copy: if the save fails, lines still has the stored quantity for the
    // field to return to.
    CountLine counted = *line;
    counted.qty = v;
    std::exception_ptr failure;
    try {
        const CountLine saved = co_await LocalStore::saveCountLine(counted);
        if (CountLine *kept = _line(lineId)) {
            *kept = saved;
            _touched();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The field shows what is stored, whether or not the typed value could be.
    if (const CountLine *now = lineById(lineId); now && edits.contains(lineId))
        edits[lineId].text = _q(now->qty);
    // Rethrown only after the field was put back, so the caller meets the failure with field and
    // line in agreement.
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

void StockCountState::_resetEdits() { edits.clear(); }

QList<qint64> StockCountState::_pendingEdits() const
{
    QList<qint64> pending;
    // Entries whose line is gone are passed over.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        if (const CountLine *line = lineById(it.key()); line && it->text != _q(line->qty))
            pending << it.key();
    return pending;
}

QCoro::Task<> StockCountState::_deleteLine(qint64 lineId)
{
    // The store goes first: if the deletion throws, the line and its field stay as they were.
    co_await LocalStore::deleteCountLine(lineId);
    lines.removeIf([lineId](const CountLine &line) { return line.id == lineId; });
    edits.remove(lineId);
    _touched();
}

QStringList StockCountState::exportHeader()
{
    QStringList header;
    for (const char *key : {"jr.xNum", "jr.xCode", "jr.xName", "jr.xUnit", "jr.xBal", "jr.xBalAt", "jr.xQty", "jr.xDiff"})
        header << L::t(QString::fromLatin1(key));
    return header;
}

QList<QVariantList> StockCountState::exportRows() const
{
    QList<QVariantList> rows;
    for (const CountLine &line : lines) {
        const QString at = Fmt::dayTime(line.balanceAt.local()) + u' ' + L::t(line.balanceLive ? "jr.xLive" : "jr.xCache");
        // The values keep the order of exportHeader, so a column added here needs its key there.
        // The last one is counted minus balance: 7 counted against 10 gives -3.
        rows << QVariantList{line.num,     line.code, line.name, line.unitName, line.balance,
                             at,           line.qty,  line.qty - line.balance};
    }
    return rows;
}

QString StockCountState::exportFileName(const QDateTime &at) const
{
    const QDate day = at.date();
    // The zero padding keeps one store's files in order of time when sorted by name: 9:07 on the
    // fifth of March ends in 0305_0907.
    return QStringLiteral("Jard_W%1_%2%3%4_%5%6.xlsx")
        .arg(selWid())
        .arg(day.year())
        .arg(day.month(), 2, 10, QChar(u'0'))
        .arg(day.day(), 2, 10, QChar(u'0'))
        .arg(at.time().hour(), 2, 10, QChar(u'0'))
        .arg(at.time().minute(), 2, 10, QChar(u'0'));
}

QByteArray StockCountState::exportBytes() const
{
    return xlsx::buildXlsx(exportHeader(), exportRows(), L::lang() == QLatin1String("ar"), L::t("jr.title"));
}

JsonObjectPtr StockCountState::applyPayload(const QDateTime &at) const
{
    auto counted = JsonList::create();
    // Lines counted at 0 are sent too. Balances stay out; an entry holds just the item and its
    // counted quantity.
    for (const CountLine &line : lines) {
        auto entry = JsonObject::create();
        entry->insert(QStringLiteral("Mid"), line.mid);
        entry->insert(QStringLiteral("Qty"), line.qty);
        counted->push_back(JsonValue(entry));
    }
    auto payload = JsonObject::create();
    payload->insert(QStringLiteral("Wid"), selWid());
    payload->insert(QStringLiteral("Branch"), AppSession::user().branchId());
    payload->insert(QStringLiteral("Date"), Fmt::day(at));
    payload->insert(QStringLiteral("Note"), applyNote(at));
    payload->insert(QStringLiteral("Lines"), JsonValue(counted));
    return payload;
}

QString StockCountState::applyNote(const QDateTime &at)
{
    const QString lead = L::lang() == QLatin1String("ar") ? QString::fromUtf8("جرد جهاز الموزعين — ")
                                                           : QString::fromUtf8("Didov stock count — ");
    return lead + AppSession::user().name() + u' ' + Fmt::dayTime(at);
}

QString StockCountState::pendingDescription() const
{
    // The number in brackets counts lines, not pieces: three lines of 10 each show 3.
    return QStringLiteral("%1 %2 (%3)").arg(L::t("jr.pendName"), selName()).arg(lines.size());
}

QList<CountSent> StockCountState::sentLines() const
{
    QList<CountSent> sent;
    // Each id goes with the quantity it has now. A co_await between this and applyPayload could
    // let the two describe different lines.
    for (const CountLine &line : lines)
        sent << CountSent{line.id, line.qty};
    return sent;
}

void StockCountState::_takeLeft(const CountStore::Left &left)
{
    // The apply committed every box first: a text still pending was typed while it waited.
    const QList<qint64> typing = _pendingEdits();
    // Replaced only after the pending texts were gathered: compared with the new quantities, a
    // field nobody touched could look typed.
    lines = left;
    _touched();
    QHash<qint64, CountEdit> kept;
    // A field reading 7 over a stored 5 keeps its 7, an untouched one takes the line's new
    // quantity, and entries of lines no longer present are left behind.
    for (const CountLine &line : lines) {
        if (typing.contains(line.id))
            kept.insert(line.id, edits.value(line.id));
        else if (edits.contains(line.id))
            kept.insert(line.id, CountEdit{_q(line.qty)});
    }
    edits = kept;
}
