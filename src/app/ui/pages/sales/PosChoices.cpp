/*
 * Takes a sale from the cart to the checkout and keeps what the checkout offers: the delegate,
 * store, tax and branch pickers, the typed discount and the note on the exchange rate. _onSave
 * checks the cart and the permission, then _openCheckout waits for _prepareCheckout before it sets
 * checkoutOpen, so the checkout is never drawn with unfilled pickers. Each picker is a pair of
 * lists, ids and names, that must stay the same length, and a selection is a position in them
 * which _pickedId turns back into an id. Code that resumes after a wait tests the alive() token
 * before it touches a member.
 */
#include "ui/pages/sales/PosState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "net/NamedItem.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"

namespace {

// Text such as " 12 " gives 12, while "12a" or an empty text gives none. The callers then skip the
// entry in both lists, which keeps ids and names in step.
std::optional<qint64> idOf(const NamedItem &entry)
{
    bool ok = false;
    const qint64 id = entry.id().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

QString notSelected() { return L::t(QStringLiteral("pos.notSelected")); }

// A missing id gives -1 from indexOf, raised here to the first entry: in {0, 5, 9} the id 9 gives
// 2 and 7 gives 0.
int positionOf(const QList<qint64> &ids, qint64 id) { return std::max(0, int(ids.indexOf(id))); }

QString hourMinute(const QDateTime &at) { return at.toString(QStringLiteral("HH:mm")); }

}

QCoro::Task<> PosState::_onSave()
{
    if (lines.isEmpty()) {
        hooks.message(L::t(QStringLiteral("warn")), L::t(QStringLiteral("pos.emptyCart")));
        co_return;
    }
    if (tp == 37 && !AppSession::canMakeOrder()) {
        hooks.message(L::t(QStringLiteral("main.notAllowed")), L::t(QStringLiteral("pos.orderNeedPerm")));
        co_return;
    }
    co_await _openCheckout();
}

QCoro::Task<> PosState::_openCheckout()
{
    const std::weak_ptr<char> life = alive();
    co_await _prepareCheckout();
    if (life.expired() || !shown())
        co_return;
    checkoutOpen = true;
    hooks.rebuild();
}

QCoro::Task<> PosState::_prepareCheckout()
{
    const std::weak_ptr<char> life = alive();
    // The answer goes into a local first, because the state may be gone by the time it arrives.
    if (!essentials) {
        std::optional<EssentialsInfo> found;
        try {
            found = co_await Data::essentials();
        } catch (...) {
            // The pickers then hold their fixed entries only.
        }
        if (life.expired())
            co_return;
        essentials = found;
    }
    _fillCheckoutPickers();
    chkDisC = docDisC;
}

void PosState::_fillCheckoutPickers()
{
    // The filling also sets the selections, so a second run would put the user's choices back to
    // the defaults.
    if (pickersFilled)
        return;
    pickersFilled = true;
    const UserInfo user = AppSession::user();
    const qint64 bookWid = book ? book->wid() : 0;
    const qint64 bookTax = book ? book->taxId() : 0;
    // Takes the getter to call and gives an empty list while there are no essentials, so the loops
    // below need no test of their own.
    const auto listed = [this](QList<NamedItem> (EssentialsInfo::*list)() const) {
        return essentials ? ((*essentials).*list)() : QList<NamedItem>();
    };

    delegateIds = {0};
    delegateNames = {notSelected()};
    for (const NamedItem &entry : listed(&EssentialsInfo::delegates))
        if (const std::optional<qint64> id = idOf(entry)) {
            delegateIds << *id;
            delegateNames << entry.name();
        }
    delegateSel = positionOf(delegateIds, user.delegateId());

    storeIds.clear();
    storeNames.clear();
    for (const NamedItem &entry : listed(&EssentialsInfo::stocks))
        if (const std::optional<qint64> id = idOf(entry)) {
            storeIds << *id;
            storeNames << entry.name();
        }
    // Stores have no fixed first entry. An empty list gets one that carries the book's store id
    // under the "not selected" name, and storeStandIn tells _storeNameForPrint not to print that
    // name.
    storeStandIn = storeIds.isEmpty();
    if (storeStandIn) {
        storeIds = {bookWid};
        storeNames = {notSelected()};
    }
    storeSel = positionOf(storeIds, bookWid);

    taxIds = {0};
    taxNames = {L::t(QStringLiteral("pos.noTax"))};
    for (const NamedItem &entry : listed(&EssentialsInfo::taxes))
        if (const std::optional<qint64> id = idOf(entry)) {
            taxIds << *id;
            taxNames << entry.name();
        }
    // The book's own tax must be selectable even when the list lacks it: with taxes 1 and 2 and
    // book tax 5, taxIds becomes {0, 1, 2, 5} and taxSel 3.
    if (bookTax > 0 && !taxIds.contains(bookTax)) {
        taxIds << bookTax;
        taxNames << L::t(QStringLiteral("pos.tax"));
    }
    taxSel = positionOf(taxIds, bookTax);

    if (tp != 37)
        return;
    const qint64 userBranch = user.branchId();
    branchIds.clear();
    branchNames.clear();
    // A user without a branch gets the "not selected" entry and then all listed branches. A user
    // of branch 2 gets only branch 2, or the entry added below if it is not listed.
    if (userBranch < 1) {
        branchIds << 0;
        branchNames << notSelected();
    }
    for (const NamedItem &entry : listed(&EssentialsInfo::branches))
        if (const std::optional<qint64> id = idOf(entry); id && (userBranch < 1 || *id == userBranch)) {
            branchIds << *id;
            branchNames << entry.name();
        }
    if (branchIds.isEmpty()) {
        branchIds << std::max<qint64>(userBranch, 0);
        branchNames << notSelected();
    }
    branchSel = userBranch < 1 ? 0 : positionOf(branchIds, userBranch);
}

QCoro::Task<> PosState::_chkTaxChanged(int position)
{
    taxSel = position;
    hooks.rebuild();
    const qint64 id = _pickedId(taxIds, position);
    if (id == taxId)
        co_return;
    // Set before the request, since the answer is later compared with it. Choosing "no tax"
    // meanwhile therefore also discards a rate still on its way.
    taxId = id;
    if (id < 1) {
        taxRate = 0;
        hooks.rebuild();
        co_return;
    }
    const std::weak_ptr<char> life = alive();
    const Attempted<std::pair<double, qint64>> done = co_await Attempt::of(Data::taxData(id));
    if (life.expired())
        co_return;
    const std::pair<double, qint64> found = done.value;
    if (done.lost) {
        hooks.toLogin();
        co_return;
    }
    // A tax chosen meanwhile owns the rate; this answer is for one no longer asked for.
    if (taxId != id)
        co_return;
    taxRate = found.first;
    if (shown())
        hooks.rebuild();
}

void PosState::_chkDisTyped(const QString &text)
{
    // _prepareCheckout copies docDisC into chkDisC, so both must change together or reopening the
    // checkout would lose the typed text.
    chkDisC = text;
    docDisC = text;
    hooks.rebuild();
}

qint64 PosState::_pickedId(const QList<qint64> &ids, int position)
{
    // A position of -1 or one past the end gives 0, the id the pickers use for no choice.
    return position >= 0 && position < ids.size() ? ids[position] : 0;
}

PosState::RateText PosState::_rateText() const
{
    RateText out;
    if (!rates)
        return out;
    const QString sign = rates->pct >= 0 ? QStringLiteral("+") : QString();
    const QString base = L::t(QStringLiteral("rate.base") + QString::number(rates->mode));
    out.rule = L::f(QStringLiteral("rate.rule"), {base, sign + Fmt::upTo(rates->pct) + QStringLiteral("%")});
    if (rates->basesMissing()) {
        out.warning = L::t(QStringLiteral("rate.noBases"));
        return out;
    }
    // Without a book the rate is 0 and the next test returns, which is why book can be used
    // directly below it.
    const double mainRate = book ? book->mainRate() : 0;
    if (mainRate <= 0) {
        out.warning = L::t(QStringLiteral("rate.noRate"));
        return out;
    }
    const QString code = book->mainCode().trimmed();
    const QString unit = code.isEmpty() ? book->mainName().trimmed() : code;
    const QString currency = unit.isEmpty() ? QStringLiteral("1") : QStringLiteral("1 ") + unit;
    out.rule += QStringLiteral(" · ") + L::f(QStringLiteral("rate.today"), {currency, Fmt::upTo(mainRate, 6)});
    const std::optional<QDateTime> fetched = book->fetchedAt();
    // Days are compared in local time: a rate fetched at 23:50 gets the warning from midnight on.
    // With no fetch time the warning shows a dash.
    if (fetched && fetched->toLocalTime().date() == Clock::now().date())
        return out;
    const QDateTime local = fetched ? fetched->toLocalTime() : QDateTime();
    const QString when = fetched ? Fmt::day(local) + u' ' + hourMinute(local) : QStringLiteral("—");
    out.warning = L::f(QStringLiteral("rate.from"), {when});
    return out;
}
