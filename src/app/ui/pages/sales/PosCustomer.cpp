/*
 * Keeps the customer of the sale and, for a return, the invoice it is taken from. _setCustomer
 * puts the choice in place and clears the old details, and _loadCustVat then fetches the credit
 * limit and the tax, address and account texts. Both raise custGen, so an answer for an earlier
 * customer can be recognised and dropped. For type 23, _retSrcPick runs _retSrcSteps through
 * _sortFailures, and _takeOverSource replaces the cart with the rows of the chosen invoice.
 * _loadCustVat reads customer when it starts, so the customer must be set first.
 */
#include "ui/pages/sales/PosState.h"

#include "core/Crash.h"
#include "core/L.h"
#include "data/Data.h"
#include "net/Api.h"
#include "net/PartyRow.h"
#include "session/AppSession.h"
#include "ui/TextOf.h"

namespace {

// Ids from -899999 to 0 are the cash customer or none: nothing to load.
bool hasData(qint64 id) { return id < -899999 || id > 0; }

// The server call put the interface language's name under "GetANa", as it does
// for the catalogue; its mark tells which of the two is the Arabic one.
struct LineNames {
    QString arabic;
    QString english;
};

LineNames namesOf(const ReturnLineRow &row)
{
    const bool arabicFirst = Api::namesArrangedFor(row.js, QStringLiteral("ar"));
    const QString first = textOf(row.getANa()), second = textOf(row.getENa());
    return arabicFirst ? LineNames{first, second} : LineNames{second, first};
}

QString shownName(const LineNames &names, bool arabic)
{
    // A blank name in the wanted language gives way to the other one, so the result is blank only
    // when both are.
    const QString &wanted = arabic ? names.arabic : names.english;
    return wanted.trimmed().isEmpty() ? (arabic ? names.english : names.arabic) : wanted;
}

}

QCoro::Task<> PosState::_loadCustVat()
{
    // If one load holds number 5 and a second takes 6, the first finds 6 after its wait and stops
    // without writing.
    const qint64 mine = ++custGen;
    custVat.clear();
    custAddress.clear();
    custAccNo.clear();
    creditLimit.reset();
    const qint64 id = customer ? customer->accountId : 0;
    if (!hasData(id))
        co_return;
    const std::weak_ptr<char> life = alive();
    const std::optional<double> limit = co_await Data::creditLimitOf(id);
    // The token comes first in the test, because custGen belongs to the state and cannot be read
    // once that is gone.
    if (life.expired() || mine != custGen)
        co_return;
    creditLimit = limit;
    QList<PartyRow> rows;
    try {
        // If this fails, the credit limit already stored stays and the texts remain empty.
        rows = co_await Data::customers();
    } catch (...) {
        co_return;
    }
    if (life.expired() || mine != custGen)
        co_return;
    for (const PartyRow &row : std::as_const(rows)) {
        if (row.aid() != id)
            continue;
        custVat = textOf(row.taxNum());
        custAddress = textOf(row.address());
        custAccNo = textOf(row.accNo());
        // Contact details from the picker win. Only when it gave no phone are phone and email both
        // taken from the row.
        if (customer && customer->accountId == id && textOf(customer->phone).isEmpty() && shown()) {
            customer->phone = row.phone();
            customer->email = row.email();
            hooks.rebuild();
        }
        break;
    }
}

void PosState::_setCustomer(std::optional<Picked> chosen)
{
    customer = std::move(chosen);
    // Back to known for each new customer, so a caller without a balance must set the flag after
    // this call.
    custBalanceUnknown = false;
    // A load still running for the one before must not land on this one.
    ++custGen;
    custVat.clear();
    custAddress.clear();
    custAccNo.clear();
    creditLimit.reset();
    hooks.rebuild();
}

QCoro::Task<> PosState::_chooseCustomer()
{
    if (!hooks.pickCustomer)
        co_return;
    const std::weak_ptr<char> life = alive();
    const std::optional<Picked> chosen = co_await hooks.pickCustomer();
    if (life.expired() || !chosen || !shown())
        co_return;
    _setCustomer(chosen);
    // Started without waiting: the choice is on screen at once and the details follow.
    Crash::run(_loadCustVat(), PosState::crashTask());
}

// Counts whole characters, not UTF-16 units: the low half of a surrogate pair is skipped, so a
// pair counts once and is never split. With most = 3, "abc" stays as it is and "abcd" becomes
// "abc…".
QString PosState::_cutText(const QString &text, int most)
{
    int points = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at].isLowSurrogate())
            continue;
        if (points == most)
            return text.left(at) + QStringLiteral("…");
        ++points;
    }
    return text;
}

QString PosState::_custBtnText() const
{
    if (!customer || customer->name.isEmpty())
        return L::t(QStringLiteral("pos.cash"));
    return _cutText(customer->name, 14);
}

QCoro::Task<> PosState::_retSrcPick()
{
    if (tp != 23)
        co_return;
    if (AppSession::offline()) {
        hooks.message(L::t(QStringLiteral("warn")), L::t(QStringLiteral("pos.retNeedsNet")));
        co_return;
    }
    co_await _sortFailures(_retSrcSteps());
}

// Must run through _sortFailures: the exits after busy is set the second time leave it set, and
// that method clears it, as it does after an exception.
QCoro::Task<> PosState::_retSrcSteps()
{
    const std::weak_ptr<char> life = alive();
    busy = true;
    hooks.rebuild();
    const qint64 aid = customer && customer->accountId >= 1 ? customer->accountId : 0;
    const QList<SourceInvoiceRow> invoices = co_await Api::sourceInvoices(branchId(), aid);
    if (life.expired())
        co_return;
    // Cleared while the picker is open, as the wait is then for the user and not for the server.
    busy = false;
    hooks.rebuild();
    if (!shown() || !hooks.pickSource)
        co_return;
    const std::optional<SourceInvoiceRow> chosen = co_await hooks.pickSource(invoices);
    if (life.expired() || !chosen || !shown())
        co_return;
    busy = true;
    hooks.rebuild();
    const QList<ReturnLineRow> rows = co_await Api::returnRows(chosen->iid(), 23);
    if (life.expired() || !shown())
        co_return;
    if (rows.isEmpty()) {
        hooks.message(L::t(QStringLiteral("warn")), L::t(QStringLiteral("pos.retNoRows")));
        co_return;
    }
    _takeOverSource(*chosen, rows);
}

void PosState::_takeOverSource(const SourceInvoiceRow &invoice, const QList<ReturnLineRow> &rows)
{
    retInvId = invoice.iid();
    retSrc.clear();
    _clearCart();
    const bool arabic = L::lang() == QStringLiteral("ar");
    for (const ReturnLineRow &row : rows) {
        const double factor = row.getCu();
        // Adds up what was sold of an item over all its rows, each quantity times its unit factor:
        // 2 of factor 12 and 3 of factor 1 give 27.
        retSrc[row.getMID()] += row.getQuant() * factor;
        auto line = std::make_shared<Line>();
        line->mid = row.getMID();
        const LineNames names = namesOf(row);
        line->name = shownName(names, arabic);
        line->price = row.getPrice();
        line->qty = row.getQuant();
        line->uid = row.getUID();
        line->unit = row.getUnit();
        line->cu = factor;
        line->unitName = textOf(row.getUANa());
        // The other name is found by comparing, since shownName may have fallen back to the
        // language not asked for.
        line->nameAlt = line->name == names.arabic ? names.english : names.arabic;
        line->code = textOf(row.getCode());
        line->num = textOf(row.getNum());
        lines.append(line);
    }
    retLabel = textOf(invoice.iNum()) + QStringLiteral(" :: ") + textOf(invoice.iDate()) + QStringLiteral(" :: ")
        + textOf(invoice.csName());
    retInvNum = textOf(invoice.iNum());
    // Only a credit invoice with a debtor account replaces the customer. Otherwise the one chosen
    // before stays.
    if (invoice.howBill() == 2 && invoice.aidDebt() > 0) {
        Picked debtor;
        debtor.accountId = invoice.aidDebt();
        debtor.name = textOf(invoice.csName());
        _setCustomer(debtor);
        // The source names the customer but not its balance.
        custBalanceUnknown = true;
        Crash::run(_loadCustVat(), PosState::crashTask());
    }
    // _clearCart updated the badges for an empty cart, so they are worked out again now that the
    // lines are in.
    _updateBadges();
    _showCart(true);
}

// Cuts the link to the source invoice only. The lines taken from it stay in the cart.
void PosState::_retSrcClear()
{
    retInvId = 0;
    retSrc.clear();
    retLabel.clear();
    retInvNum.clear();
    hooks.rebuild();
}

void PosState::_showCart(bool show)
{
    cartShown = show;
    hooks.rebuild();
    // With the cart hidden and wideNow false, no units are loaded. Otherwise each line that has
    // neither units nor a serial starts a load of its own.
    if (!show && !wideNow)
        return;
    for (const LinePtr &line : std::as_const(lines))
        if (!line->units && line->serial.isEmpty())
            Crash::run(_loadUnitsForLine(line), PosState::crashTask());
}

// The page's rows of removed lines go when it next refreshes; their boxes are
// deleted later by the event loop, so a focused one is never pulled from under the user.
void PosState::_clearCart()
{
    lines.clear();
    _updateBadges();
    hooks.rebuild();
}
