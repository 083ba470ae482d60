/*
 * Keeps a point-of-sale cart beside a list of catalogue items, and works out the cart's totals.
 * Typed box text is parsed into line values, and quantities pass a stock cap before they are kept.
 * A catalogue load fills items and their views; a scan runs the same load, then adds a sole exact
 * match or, when the list is empty, tries a unit-code lookup. Changes reach the page through
 * hooks, with rebuild called once the state is updated. The catalogue load, the scan and the
 * dialogs check a weak life handle after awaiting, and loadGen marks older loads as stale.
 */
#include "ui/pages/sales/PosState.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "core/NumText.h"
#include "data/Data.h"
#include "net/UnitScanItem.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/ErrorText.h"

#include <QSet>
#include <cmath>

namespace {

bool isBlankText(const QString &text) { return text.trimmed().isEmpty(); }

// Zero, negative and NaN values all give the fallback, so a unit factor of 0 becomes 1 and can be
// divided by.
double positiveOr(double value, double fallback) { return value > 0 ? value : fallback; }

double ownPrice(const PosItem &item) { return item.getPrice() > 0 ? item.getPrice() : item.getSalePrice(); }

// An empty result has two causes, no rates at all or no rate for this item, so callers that care
// must check rates as well.
std::optional<double> ratePriceBy(const std::optional<RatePricing> &rates, const PosItem &item)
{
    if (!rates)
        return std::nullopt;
    return rates->price(item.getMID(), positiveOr(item.getCu(), 1), ownPrice(item));
}

// The number a box shows: its text through the digit rules, 0 when that is no number.
double boxNumber(const QString &text)
{
    bool ok = false;
    const double value = NumText::normalize(text).toDouble(&ok);
    return ok ? value : 0.0;
}

// Prefers the unit with factor 1 and otherwise takes the first one. The list must not be empty.
QString unitNameOf(const QList<MatUnitRow> &units)
{
    for (const MatUnitRow &unit : units)
        if (unit.cu() == 1)
            return unit.name().value_or(QString());
    return units.first().name().value_or(QString());
}

}

// The text is made from qty on first use and then stands on its own: later changes to qty don't
// reach it, so code that sets qty must write the box too. The price and discount boxes work the
// same way.
QString &PosState::Line::qtyBox()
{
    if (!qtyC)
        qtyC = Fmt::upTo(qty);
    return *qtyC;
}

QString &PosState::Line::priceBox()
{
    if (!priceC)
        priceC = Fmt::upTo(price);
    return *priceC;
}

QString &PosState::Line::disBox()
{
    if (!disC)
        disC = Fmt::upTo(disPct);
    return *disC;
}

PosState::PosState(qint64 tp_, qint64 prop_, PosHooks hooks_) : tp(tp_), prop(prop_), hooks(std::move(hooks_)) {}

// The function-level static makes one set of slots serve every PosState, so unit loads are limited
// across all of them together. Each enter needs its leave.
FetchSlots &PosState::_unitsWaiting()
{
    static FetchSlots slots_{unitLoads};
    return slots_;
}

void PosState::resetForTest() { _unitsWaiting().reset(); }

// The user's own store wins over the book's; 0 means neither is known.
qint64 PosState::storeId() const
{
    const qint64 own = AppSession::user().stockId();
    if (own >= 1)
        return own;
    return book ? book->wid() : 0;
}

qint64 PosState::branchId() const { return book ? book->branchId() : 0; }

std::optional<double> PosState::_ratePrice(const PosItem &item) const { return ratePriceBy(rates, item); }

// Stock is counted in base units and qty in the line's unit, so a balance of 10 with a factor of 4
// allows 2.5. The cap applies whether or not warn is set; warn only decides if the user is told. A
// negative balance gives 0.
double PosState::_capToBalance(bool warn, double qty, double balance, double cu)
{
    if (!AppSession::blockOverBalance())
        return qty;
    const double most = balance / positiveOr(cu, 1);
    if (qty <= most)
        return qty;
    if (warn && shown()) {
        const QString text = most > 0 ? L::f(QStringLiteral("pos.balMax"), {Fmt::upTo(most)})
                                      : L::t(QStringLiteral("pos.balNone"));
        hooks.message(L::t(QStringLiteral("pos.balTitle")), text);
    }
    return most > 0 ? most : 0;
}

bool PosState::_addToCart(const PosItem &item, const QString &name, double price, double addQty, bool unitScan)
{
    // The save empties the cart when it ends: a line added meanwhile would be lost.
    if (saving) {
        _savingWait();
        return false;
    }
    const qint64 mid = item.getMID();
    // With tp 23 and retInvId set, only items listed in retSrc may enter the cart.
    if (tp == 23 && retInvId > 0 && !retSrc.contains(mid)) {
        hooks.message(L::t(QStringLiteral("warn")), L::f(QStringLiteral("pos.retNotInSrc"), {name}));
        return false;
    }
    const double factor = positiveOr(item.getCu(), 1);
    // A plain add joins the first line of the same item whatever its unit; a unit scan also needs
    // the same uid and factor, else it starts a line of its own.
    LinePtr found;
    for (const LinePtr &line : std::as_const(lines))
        if (line->mid == mid
            && (!unitScan || (line->uid == item.getUID() && std::abs(line->cu - factor) < 0.0001))) {
            found = line;
            break;
        }
    const double had = found ? found->qty : 0;
    const double wanted = had + positiveOr(addQty, 1);
    const double allowed = _capToBalance(true, wanted, item.getMatBalance(), found ? found->cu : factor);
    // Refuses when the cap leaves nothing to add. With room for 2.5, a line of 2 grows to 2.5 and
    // returns true, but the next add finds 2.5 already there and returns false.
    if (allowed <= had)
        return false;
    if (found) {
        found->qty = allowed;
        found->qtyBox() = Fmt::upTo(allowed);
    } else {
        auto line = std::make_shared<Line>();
        line->mid = mid;
        line->name = name;
        line->price = price > 0 ? price : ownPrice(item);
        line->qty = allowed;
        line->balance = item.getMatBalance();
        line->uid = item.getUID();
        line->unit = positiveOr(item.getUnit(), 1);
        line->cu = factor;
        line->code = item.getCode().value_or(QString());
        line->num = item.getNum().value_or(QString());
        line->unitName = item.getUnitName().value_or(QString());
        line->foto = item.getFoto().value_or(QString());
        const QString arabic = item.getANa().value_or(QString());
        // Holds the name in the other language: the Arabic one, or the English one when the Arabic
        // is already the main name.
        line->nameAlt = arabic.trimmed() == name.trimmed() ? item.getENa().value_or(QString()) : arabic;
        line->taxRateLn = item.getTaxRateLn();
        line->classTax = item.getClassTax();
        // Set only when rates are in force but give no price for this item; without rates there is
        // nothing to miss.
        line->rateMissing = rates && !_ratePrice(item);
        lines.append(line);
        // The line is already in the cart while its units load in the background, so its units can
        // still be unset when it is first shown.
        Crash::run(_loadUnitsForLine(line), PosState::crashTask());
    }
    _updateBadges();
    hooks.rebuild();
    return true;
}

// A NaN amount fails the comparison too, so it counts as not fitting.
bool PosState::_moneyFits(double amount) { return std::abs(amount) < moneyLimit; }

void PosState::_qtyChanged(const LinePtr &line)
{
    const double typed = NumText::parse(line->qtyBox());
    const double wanted = typed > 0 ? typed : 0;
    // An amount that is too large puts back the last accepted quantity. This comes before the
    // stock cap, so a refused entry raises no balance message.
    if (!_moneyFits(wanted * line->price)) {
        line->qtyBox() = Fmt::upTo(line->qty);
        hooks.rebuild();
        return;
    }
    const double kept = _capToBalance(true, wanted, line->balance, line->cu);
    line->qty = kept;
    // The box is rewritten only when the kept quantity differs from the typed one; otherwise the
    // user's own text stays.
    if (typed != kept)
        line->qtyBox() = Fmt::upTo(kept);
    _updateBadges();
    hooks.rebuild();
}

void PosState::_qtyStep(const LinePtr &line, int step)
{
    // Checked before qty is raised, because _qtyChanged falls back to line->qty, which would by
    // then hold the new value.
    if (step > 0 && !_moneyFits((line->qty + 1) * line->price))
        return;
    // Only the sign of step counts: 3 goes to 4 or 2, and 1.5 goes down to 1, not 0.5.
    line->qty = step > 0 ? line->qty + 1 : std::max(1.0, line->qty - 1);
    // The box must be written first, since _qtyChanged reads the quantity from it and then applies
    // the stock cap.
    line->qtyBox() = Fmt::upTo(line->qty);
    _qtyChanged(line);
}

void PosState::_priceEdited(const LinePtr &line)
{
    const double typed = NumText::parse(line->priceBox());
    if (!_moneyFits(typed * line->qty)) {
        line->priceBox() = Fmt::upTo(line->price);
        hooks.rebuild();
        return;
    }
    line->price = typed > 0 ? typed : 0;
    // A price entered by hand replaces the missing rate, so the mark goes.
    line->rateMissing = false;
    hooks.rebuild();
}

void PosState::_disEdited(const LinePtr &line)
{
    line->disPct = std::clamp(NumText::parse(line->disBox()), 0.0, 100.0);
    hooks.rebuild();
}

// Takes the line by value so that it stays alive while the dialog is open, even if it is removed
// from the cart meanwhile.
QCoro::Task<> PosState::_showUnitPicker(LinePtr line)
{
    if (!line->units || line->units->isEmpty() || !hooks.chooseOne)
        co_return;
    QStringList names;
    for (const MatUnitRow &unit : std::as_const(*line->units))
        names << unit.name().value_or(QString());
    const std::weak_ptr<char> life = alive();
    const std::optional<QString> chosen = co_await hooks.chooseOne(L::t(QStringLiteral("pos.pickUnit")), names);
    if (life.expired() || !chosen)
        co_return;
    // The dialog returns a name rather than a position, so the unit is looked up again by that
    // name.
    for (const MatUnitRow &unit : std::as_const(*line->units))
        if (unit.name().value_or(QString()) == *chosen) {
            _applyUnitChange(line, unit);
            break;
        }
    // _applyUnitChange sets only the numbers; the boxes keep their old text until written here.
    line->priceBox() = Fmt::upTo(line->price);
    line->qtyBox() = Fmt::upTo(line->qty);
    _updateBadges();
    hooks.rebuild();
}

void PosState::_applyUnitChange(const LinePtr &line, const MatUnitRow &unit)
{
    const double factor = positiveOr(unit.cu(), 1);
    line->unitName = unit.name().value_or(QString());
    line->cu = factor;
    // The price comes from the rates first, then from the unit's own price; when neither gives
    // one, the line keeps the price it had. rateMissing is set only if rates exist.
    const std::optional<double> rated = rates ? rates->price(line->mid, factor, unit.price()) : std::nullopt;
    if (rated) {
        line->price = *rated;
        line->rateMissing = false;
    } else {
        if (unit.price() > 0)
            line->price = unit.price();
        line->rateMissing = rates.has_value();
    }
    line->uid = unit.uid();
    line->unit = factor == 1 ? 1 : 2;
    if (factor == 1)
        line->qty = 1;
    // The stock limit changes with the factor: with a balance of 12, a quantity of 3 becomes 2 at
    // a factor of 6. No message is shown for this.
    line->qty = _capToBalance(false, line->qty, line->balance, factor);
}

QCoro::Task<> PosState::_applyAllDis()
{
    if (lines.isEmpty()) {
        hooks.message(L::t(QStringLiteral("warn")), L::t(QStringLiteral("pos.cartEmpty")));
        co_return;
    }
    const double pct = std::clamp(NumText::parse(allDisC), 0.0, 100.0);
    bool differs = false;
    // Only a discount that would be overwritten calls for a question. For 10 percent, lines at 0
    // or 10 don't count, but a line at 5 does.
    for (const LinePtr &line : std::as_const(lines))
        differs = differs || (line->disPct > 0 && std::abs(line->disPct - pct) > 0.0001);
    if (differs) {
        const std::weak_ptr<char> life = alive();
        // Without an ask hook the answer stays no, and existing discounts are left alone.
        bool yes = false;
        if (hooks.ask)
            yes = co_await hooks.ask(L::t(QStringLiteral("pos.allDis")), L::t(QStringLiteral("pos.allDisConfirm")));
        if (life.expired() || !yes)
            co_return;
    }
    for (const LinePtr &line : std::as_const(lines)) {
        line->disPct = pct;
        // A box that already reads as this percentage keeps its text.
        if (boxNumber(line->disBox()) != pct)
            line->disBox() = Fmt::upTo(pct);
    }
    hooks.rebuild();
}

void PosState::_removeLine(const LinePtr &line)
{
    // Compares pointers, so only this very line goes, not another line of the same item.
    lines.removeOne(line);
    _updateBadges();
    hooks.rebuild();
}

// Unlike _addToCart, this appends a new line with quantity 1 each time, without merging, a stock
// cap or a unit load.
void PosState::_addPresetLine(const SerialPreset &preset)
{
    auto line = std::make_shared<Line>();
    line->mid = preset.mid;
    line->name = preset.name;
    line->price = preset.price;
    line->qty = 1;
    line->serial = preset.serial;
    line->cost = preset.cost;
    line->colorId = preset.colorId;
    line->sizeId = preset.sizeId;
    lines.append(line);
    _updateBadges();
    hooks.rebuild();
}

// Written as the totals have always been worked out, without rounding: what the saved
// document, its printed copy and its QR carry all follow net = gross − discounts + tax.
CartTotals PosState::_compute()
{
    const bool inclusive = book && book->taxInclusive();
    const bool noTax = book && book->noTax();
    double grossAll = 0;
    for (const LinePtr &line : std::as_const(lines))
        grossAll += line->qty * line->price;
    // The document discount can't exceed the goods' value. It is spread as one percentage: 40 off
    // lines of 100 and 300 is a share of 10, taking 10 from the first and 30 from the second.
    const double docDis = std::min(NumText::parse(docDisC), grossAll);
    const double share = grossAll > 0 ? docDis / grossAll * 100 : 0;
    double lineDis = 0, sum = 0, contained = 0, tax = 0;
    for (const LinePtr &line : std::as_const(lines)) {
        const double g = line->price * line->qty;
        const double d = line->disPct * line->price / 100 * line->qty;
        const double s = share * line->price / 100 * line->qty;
        // A line's own rate, when positive, replaces the common one.
        const double r = line->taxRateLn > 0 ? line->taxRateLn : taxRate;
        double t = 0, c = 0;
        if (r > 0) {
            const double base = g - d - s;
            if (inclusive) {
                // For prices that include tax, 115 at 15 percent gives w = 1.15 and a contained
                // tax of 15. Without discounts, gross is then 100 and net is 100 + 15 = 115.
                const double w = r / 100 + 1;
                t = base - base / w;
                c = g - g / w;
            } else {
                // For prices without tax, 100 less a share of 10 is 90, and 15 percent of that is
                // 13.5.
                t = base * r / 100;
            }
        }
        // The results are also written into the lines, so these fields are only as fresh as the
        // last _compute call.
        line->total = g;
        line->dis2 = share;
        line->taxTotal = noTax ? 0 : t;
        line->rowTax = c;
        lineDis += d;
        sum += g;
        contained += c;
        tax += t;
    }
    if (sum - docDis <= 0 || noTax)
        tax = 0;
    CartTotals totals;
    totals.docDis = docDis;
    totals.inclusive = inclusive;
    totals.lineDis = lineDis;
    totals.net = sum - contained - docDis - lineDis + tax;
    totals.tax = tax;
    totals.gross = sum - contained;
    return totals;
}

QCoro::Task<> PosState::_loadUnitsForLine(LinePtr line)
{
    // Units already loaded are kept, so calling this again for the same line costs nothing.
    if (line->units)
        co_return;
    const std::weak_ptr<char> life = alive();
    co_await _unitsWaiting().enter();
    std::optional<QList<MatUnitRow>> units;
    try {
        units = co_await Data::matUnits(line->mid, unitPriceList);
    } catch (const std::exception &) {
        // A later showing of the cart tries again.
    }
    // Reached after a failed load too, since the exception is caught above; otherwise the slot
    // would stay taken and later loads could wait for it.
    _unitsWaiting().leave();
    if (!units)
        co_return;
    line->units = units;
    if (isBlankText(line->unitName) && !units->isEmpty())
        line->unitName = unitNameOf(*units);
    // The line may have been removed during the load; the page is redrawn only if it is still in
    // the cart.
    if (!life.expired() && shown() && lines.contains(line))
        hooks.rebuild();
}

QList<PosItem> PosState::_stockFiltered(QList<PosItem> found) const
{
    if (!AppSession::hideNoBalance())
        return found;
    QList<PosItem> kept;
    kept.reserve(found.size());
    for (const PosItem &item : std::as_const(found))
        if (item.getMatBalance() > 0)
            kept.append(item);
    return kept;
}

// A view is made when its row is first shown, with the prices and the badge it would have had
// if every view had been made here: 100,000 items make a screenful of views, not 100,000.
void PosState::_showItems()
{
    // The rates are copied so that views made later use the prices in force when the list was
    // shown, even if rates changes in between.
    const std::optional<RatePricing> pricing = rates;
    const std::weak_ptr<char> life = alive();
    vms = ItemVms(items, [this, life, pricing](const PosItem &item, qsizetype row) {
        PosItemVmPtr vm = PosItemVm::make(item, row % 2 == 1, ratePriceBy(pricing, item));
        if (!life.expired() && !lines.isEmpty())
            vm->setBadgeText(_badgeOf(_cartQuantities(), item.getMID()));
        return vm;
    });
    _updateBadges();
}

void PosState::_previewFirstPage(const QList<PosItem> &page, qint64 generation)
{
    // A preview fills an empty page only. It is dropped if a newer load has started or a list is
    // already there.
    if (generation != loadGen || !vms.isEmpty() || !shown())
        return;
    items = _stockFiltered(page);
    _showItems();
    hooks.rebuild();
}

QCoro::Task<> PosState::_loadItems(bool serverSearch)
{
    // Taking a new number makes every load still running stale, so its late result can't replace
    // this one's list.
    const qint64 generation = ++loadGen;
    if (!busy) {
        busy = true;
        // Redrawn only when there are no rows; an existing list stays as it is during the load.
        if (vms.isEmpty())
            hooks.rebuild();
    }
    const QString text = searchC.trimmed();
    const std::weak_ptr<char> life = alive();
    // The download holds this callback and may call it after the page is gone, hence the life
    // check before this is used.
    const CatalogDownload::FirstPage firstPage = [this, life, generation](const QList<PosItem> &page) {
        if (!life.expired())
            _previewFirstPage(page, generation);
    };
    const Attempted<QList<PosItem>> done =
        co_await Attempt::of(Data::posCatalog(text, catId, storeId(), branchId(), serverSearch, firstPage));
    if (life.expired())
        co_return;
    QList<PosItem> found = done.value;
    const std::exception_ptr failure = done.failure;
    if (done.lost) {
        hooks.toLogin();
        co_return;
    }
    const bool newest = generation == loadGen && shown();
    if (failure) {
        if (shown()) {
            busy = false;
            hooks.message(L::t(QStringLiteral("error")),
                          L::t(QStringLiteral("pos.itemsFail")) + ErrorText::of(failure));
        }
    } else if (newest) {
        // Qt lists share their buffer until one is changed, so the same address and length mean
        // this is the very list held in peeked. It is taken as already shown, and its views are
        // not built again.
        const bool painted = peeked && peeked->constData() == found.constData() && peeked->size() == found.size();
        if (painted) {
            peeked.reset();
        } else {
            items = _stockFiltered(std::move(found));
            _showItems();
        }
        // A server search is offered only after a text search without one found nothing, and never
        // offline.
        offerServer = items.isEmpty() && !text.isEmpty() && !serverSearch && !AppSession::offline();
    }
    if (newest) {
        busy = false;
        hooks.rebuild();
    }
}

QHash<qint64, double> PosState::_cartQuantities() const
{
    QHash<qint64, double> quantities;
    // The first line of an item decides its badge; further lines, perhaps in other units, are not
    // added to it.
    for (const LinePtr &line : std::as_const(lines))
        if (!quantities.contains(line->mid))
            quantities.insert(line->mid, line->qty);
    return quantities;
}

QString PosState::_badgeOf(const QHash<qint64, double> &quantities, qint64 mid)
{
    // An item that isn't in the cart reads as 0 and gets an empty badge.
    const double qty = quantities.value(mid);
    return qty > 0 ? Fmt::upTo(qty) : QString();
}

// Only the views made so far show a badge; one made later takes its badge when it is made.
void PosState::_updateBadges()
{
    const QHash<qint64, double> quantities = _cartQuantities();
    for (qsizetype row = 0; row < vms.size(); ++row)
        if (const PosItemVmPtr &vm = vms.madeAt(row))
            vm->setBadgeText(_badgeOf(quantities, vm->mid()));
}

bool PosState::_sameCode(const std::optional<QString> &value, const QString &code)
{
    // An item without a code never matches, not even an empty scan.
    if (!value || isBlankText(*value))
        return false;
    return value->trimmed().toLower() == code.toLower();
}

QCoro::Task<> PosState::handleScannedCode(QString code)
{
    // The add would be refused during a save anyway; stopping here also leaves the search and the
    // list untouched.
    if (saving) {
        _savingWait();
        co_return;
    }
    // Must be set before the load, which takes its search text from searchC.
    searchC = code;
    hooks.rebuild();
    const std::weak_ptr<char> life = alive();
    co_await _loadItems(true);
    if (life.expired())
        co_return;
    QList<PosItem> exact;
    for (const PosItem &item : std::as_const(items))
        if (_sameCode(item.getCode(), code) || _sameCode(item.getNum(), code))
            exact.append(item);
    // Only a single exact match is added without asking.
    if (exact.size() == 1) {
        _addScanned(exact.first());
        co_return;
    }
    // Several exact matches, or only near ones, stay listed for the user to pick from. Just an
    // empty list goes on to the unit lookup.
    if (!exact.isEmpty() || !items.isEmpty())
        co_return;
    const std::optional<UnitScanItem> found = co_await Data::unitCodeScan(code, tp, branchId(), storeId());
    if (life.expired())
        co_return;
    if (!found) {
        _scanMiss(code);
        co_return;
    }
    // The scanned unit brings its own quantity, with 1 used when it is 0, and joins only a line of
    // the same unit.
    _addScanned(*found, positiveOr(found->getQuant(), 1), true);
}

void PosState::_addScanned(const PosItem &item, double qty, bool unitScan)
{
    // A temporary view gives the name and price, worked out with the current rates.
    const PosItemVm vm(item, false, _ratePrice(item));
    // The note appears only if the cart really took the item; a refusal shows no success.
    if (_addToCart(item, vm.name(), vm.price(), qty, unitScan))
        _toastScan(vm.name());
}

void PosState::_toastScan(const QString &name) { _note(L::f(QStringLiteral("scan.added"), {name}), false, addedNoteMs); }

void PosState::_savingWait() { _note(QStringLiteral("⚠ ") + L::t(QStringLiteral("pos.savingWait")), true, missNoteMs); }

void PosState::_scanMiss(const QString &code)
{
    _note(QStringLiteral("⚠ ") + L::f(QStringLiteral("scan.notFound"), {code}), true, missNoteMs);
}

// A newer note outlives the timer of an older one: each timer clears only its own note.
void PosState::_note(const QString &text, bool miss, int delayMs)
{
    const qint64 mine = ++noteSeq;
    scanNote = text;
    scanNoteMiss = miss;
    hooks.rebuild();
    // Without a timer hook the note stays until another one replaces it.
    if (!hooks.after)
        return;
    hooks.after(delayMs, [this, life = alive(), mine] {
        if (life.expired() || !shown() || noteSeq != mine)
            return;
        scanNote.clear();
        hooks.rebuild();
    });
}
