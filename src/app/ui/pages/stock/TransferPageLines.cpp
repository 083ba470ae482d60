// The catalogue, lines, units and scanned codes of a stock transfer.
#include "ui/pages/stock/TransferPageState.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "data/Settings.h"
#include "net/AccInfo.h"
#include "net/ApiReply.h"
#include "net/UnitScanItem.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/PosItemVm.h"

#include <QCoro/QCoroTimer>

namespace {

// At most this many unit reads run at a time; _loadUnitsForLine makes the others wait.
constexpr int unitLoadSlots = 2;

// Holds one of the unit-load slots for as long as it lives.
class SlotHold {
public:
    explicit SlotHold(int &count) : count_(count) { ++count_; }
    ~SlotHold() { --count_; }
    // A copy would give the same slot back twice, and the count would fall below the number of
    // running reads.
    SlotHold(const SlotHold &) = delete;
    SlotHold &operator=(const SlotHold &) = delete;

private:
    int &count_;
};

// A blank value never matches; the value is trimmed, the code taken as delivered.
bool sameCode(const std::optional<QString> &value, const QString &code)
{
    // A stored " ab12 " matches the code "AB12", but a code delivered as "AB12 " matches nothing,
    // because only the stored side is trimmed.
    const QString trimmed = value.value_or(QString()).trimmed();
    return !trimmed.isEmpty() && trimmed.compare(code, Qt::CaseInsensitive) == 0;
}

bool parsesAboveZero(const QString &id)
{
    // The flag tells a real number from text, for which toLongLong gives 0. " 12 " passes; "abc",
    // "0" and "-3" do not.
    bool parsed = false;
    const qint64 value = id.trimmed().toLongLong(&parsed);
    return parsed && value > 0;
}

}

QCoro::Task<> TransferPageState::_loadCats()
{
    if (catsLoaded)
        co_return;
    // Set before the read, so a second call during it returns at once. It stays set after a
    // failure, which leaves the categories empty.
    catsLoaded = true;
    const std::optional<QList<CatItem>> read = co_await Attempt::orNothing(Data::categories());
    const QList<CatItem> found = read.value_or(QList<CatItem>());
    cats.clear();
    for (const CatItem &cat : found)
        if (parsesAboveZero(cat.id()))
            cats.append(cat);
}

// Reads the catalogue for the current term, category and stores. Returns true when the items were
// replaced, false when a newer load overtook this one, and throws when the read fails.
QCoro::Task<bool> TransferPageState::_loadItems(bool serverSearch, CatalogDownload::FirstPage firstPage)
{
    // Each load takes a number, and only the newest may change the state. If load 5 starts while 4
    // is reading, 4 finds loadGen at 5, returns false and leaves busy for 5 to clear.
    const int generation = ++loadGen;
    busy = true;
    const QString term = searchText.trimmed();
    CatalogDownload::FirstPage preview;
    // The preview is held to the same rule, so a late first page of an overtaken load is dropped.
    if (firstPage)
        preview = [this, generation, firstPage](const QList<PosItem> &page) {
            if (generation == loadGen)
                firstPage(page);
        };
    QList<PosItem> found;
    try {
        found = co_await Data::posCatalog(term, catId, _fromStore(), _priceBranch(), serverSearch, preview);
    } catch (...) {
        if (generation == loadGen)
            busy = false;
        throw;
    }
    if (generation != loadGen)
        co_return false;
    busy = false;
    items = found;
    // A server search is offered only if a typed term found nothing, the server was not searched
    // already and the session is not offline.
    offerServer = items.isEmpty() && !term.isEmpty() && !serverSearch && !AppSession::offline();
    co_return true;
}

double TransferPageState::_linePrice(const PosItem &item) const { return _priceBy(priceMap, item); }

// Takes the first price above 0 from the price list, then the item's own price, and else the sale
// price, whatever that is. With 0 listed, 0 on the item and a sale price of 12, the result is 12.
double TransferPageState::_priceBy(const std::optional<Data::Amounts> &prices, const PosItem &item)
{
    const double listed = prices ? prices->value(item.getMID()) : 0;
    if (listed > 0)
        return listed;
    return item.getPrice() > 0 ? item.getPrice() : item.getSalePrice();
}

void TransferPageState::_toggleView()
{
    listMode = !listMode;
    Settings::put(QStringLiteral("PosViewMode"), qint64(listMode ? 1 : 0));
}

// The pointer leads into lines and is good only until that list changes, so it must not be kept
// across a co_await.
TrnLine *TransferPageState::_lineOf(qint64 mid, qint64 uid)
{
    for (TrnLine &line : lines)
        if (line.mid == mid && line.uid == uid)
            return &line;
    return nullptr;
}

// Adds to the line with the same item and unit, or appends a new one, and returns true only when
// it appended. The same item in another unit gets its own line.
bool TransferPageState::_addItem(const PosItem &item, const QString &name, double qty, bool unitScan)
{
    if (mode != TransferMode::Send)
        return false;
    // qty counts only for a unit scan: a scanned pack of 12 adds 12, while a tap adds 1.
    const double step = unitScan && qty > 0 ? qty : 1;
    if (TrnLine *line = _lineOf(item.getMID(), item.getUID())) {
        line->qty += step;
        return false;
    }
    TrnLine line;
    line.mid = item.getMID();
    line.name = name;
    line.num = item.getNum().value_or(QString());
    line.code = item.getCode().value_or(QString());
    line.unitName = item.getUnitName().value_or(QString());
    line.uid = item.getUID();
    line.cu = item.getCu() > 0 ? item.getCu() : 1;
    line.qty = step;
    // A price that came with the scanned unit goes before the price list. It is set only on a new
    // line; adding to an existing one keeps that line's price.
    line.price = unitScan && item.getPrice() > 0 ? item.getPrice() : _linePrice(item);
    line.wid = _fromStore();
    line.widIn = _toStore();
    lines.append(line);
    return true;
}

// The item's first line decides the badge, and a quantity of 0 or less shows none.
QString TransferPageState::_badgeOf(qint64 mid) const
{
    for (const TrnLine &line : lines)
        if (line.mid == mid)
            return line.qty > 0 ? Fmt::upTo(line.qty) : QString();
    return {};
}

QCoro::Task<> TransferPageState::_loadUnitsForLine(qint64 mid, qint64 uid)
{
    const TrnLine *wanted = _lineOf(mid, uid);
    if (!wanted || wanted->units || mode != TransferMode::Send)
        co_return;
    // Waits in steps of 60 ms until a slot is free. No co_await lies between this check and taking
    // the slot, so no other load can slip in.
    while (unitLoads_ >= unitLoadSlots)
        co_await QCoro::sleepFor(std::chrono::milliseconds(60));
    const SlotHold held(unitLoads_);
    const qint64 bookList = book ? book->prz() : 0;
    const std::optional<QList<MatUnitRow>> read =
        co_await Attempt::orNothing(Data::matUnits(mid, bookList > 0 ? bookList : 4));
    if (!read)
        co_return;
    const QList<MatUnitRow> units = *read;
    // The line is looked up again because lines may have changed during the read: the earlier
    // pointer could be stale, or the line removed.
    TrnLine *line = _lineOf(mid, uid);
    if (!line)
        co_return;
    line->units = units;
    if (!line->unitName.trimmed().isEmpty() || units.isEmpty())
        co_return;
    // A blank unit name is filled from the first unit with a cu of 1, or from the first unit of
    // all when there is none.
    const MatUnitRow *named = &units.first();
    for (const MatUnitRow &unit : units)
        if (unit.cu() == 1) {
            named = &unit;
            break;
        }
    line->unitName = named->name().value_or(QString());
}

void TransferPageState::_chooseUnit(int index, const QString &unitName)
{
    if (index < 0 || index >= lines.size() || !lines[index].units)
        return;
    TrnLine &line = lines[index];
    for (const MatUnitRow &unit : *line.units) {
        if (unit.name().value_or(QString()) != unitName)
            continue;
        line.unitName = unitName;
        line.cu = unit.cu() > 0 ? unit.cu() : 1;
        // A unit without a price of its own leaves the line's price as it was.
        if (unit.price() > 0)
            line.price = unit.price();
        line.uid = unit.uid();
        line.unit = line.cu == 1 ? 1 : 2;
        // Choosing a unit with a cu of 1 sets the quantity back to 1; with any other unit a
        // quantity of 5 stays 5.
        if (line.cu == 1)
            line.qty = 1;
        return;
    }
}

// Searches the catalogue for the code first and asks for a unit code only if that finds no items
// at all. A single exact match is added; several matches, or items that merely resemble the code,
// are left listed for the user to pick from.
QCoro::Task<TransferScan> TransferPageState::handleScannedCode(QString code)
{
    if (mode != TransferMode::Send)
        co_return TransferScan::SendOnly;
    searchText = code;
    showDoc = false;
    const bool latest = co_await _loadItems(true);
    // A newer load has replaced this one, so items may belong to another search and must not be
    // matched against the code.
    if (!latest)
        co_return TransferScan::Listed;
    QList<PosItem> matches;
    for (const PosItem &item : items)
        if (sameCode(item.getCode(), code) || sameCode(item.getNum(), code))
            matches.append(item);
    if (matches.size() == 1) {
        const QString name = PosItemVm(matches.first()).name();
        _addItem(matches.first(), name);
        _toastScan(name);
        co_return TransferScan::Added;
    }
    if (!matches.isEmpty() || !items.isEmpty())
        co_return TransferScan::Listed;
    const std::optional<UnitScanItem> unit =
        co_await Data::unitCodeScan(code, transferType, branchId, _fromStore(), _priceBranch());
    if (!unit) {
        _scanMiss(code);
        co_return TransferScan::Missed;
    }
    const QString name = PosItemVm(*unit).name();
    _addItem(*unit, name, unit->getQuant() > 0 ? unit->getQuant() : 1, true);
    _toastScan(name);
    co_return TransferScan::Added;
}

void TransferPageState::_scanMiss(const QString &code)
{
    // A new number for each note keeps the timer of an earlier one from clearing it.
    ++noteGen;
    scanNote = QStringLiteral("⚠ ") + L::f("scan.notFound", {code});
    scanNoteBad = true;
}

void TransferPageState::_toastScan(const QString &name)
{
    ++noteGen;
    scanNote = L::f("scan.added", {name});
    scanNoteBad = false;
}

void TransferPageState::_clearNote(int generation)
{
    if (generation == noteGen)
        scanNote.clear();
}

// Moves every line to the new store and finds its credit account. Returns true when the page has
// to load the catalogue again.
QCoro::Task<bool> TransferPageState::_fromChanged(int index)
{
    fromIdx = index;
    if (!_storesFollow())
        co_return false;
    const qint64 store = _fromStore();
    for (TrnLine &line : lines)
        line.wid = store;
    const std::optional<AccInfo> account = co_await ApiReply::quietly(Data::stockAccount(store));
    const bool found = account && account->aid() >= 1;
    // Without an account for the store, the book's is used, or 0 without a book. The name is then
    // left empty, so _accText shows the account's number.
    creditAcc = found ? account->aid() : (book ? book->aidCredit() : 0);
    creditName = found ? account->name().value_or(QString()) : QString();
    co_return true;
}

// The same steps for the receiving side: the lines' widIn and the receiving account change, and
// there is no result since no catalogue depends on it.
QCoro::Task<> TransferPageState::_toChanged(int index)
{
    toIdx = index;
    if (!_storesFollow())
        co_return;
    const qint64 store = _toStore();
    for (TrnLine &line : lines)
        line.widIn = store;
    const std::optional<AccInfo> account = co_await ApiReply::quietly(Data::stockAccount(store));
    const bool found = account && account->aid() >= 1;
    recAcc = found ? account->aid() : (book ? book->aidRec() : 0);
    recName = found ? account->name().value_or(QString()) : QString();
}

QString TransferPageState::_accText() const
{
    const auto shown = [](qint64 account, const QString &name) {
        // An account below 1 counts as none and is shown as a dash, the same limit that
        // accountsMissing uses for the colour.
        if (account < 1)
            return QString::fromUtf8("—");
        return name.trimmed().isEmpty() ? QString::number(account) : name;
    };
    return L::t("trn.wayStore") + QStringLiteral(": ") + shown(debitAcc, debitName) + QStringLiteral("   ") +
           L::t("trn.fromStore") + QStringLiteral(": ") + shown(creditAcc, creditName) + QStringLiteral("   ") +
           L::t("trn.toStore") + QStringLiteral(": ") + shown(recAcc, recName);
}
