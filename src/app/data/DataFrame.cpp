/*
 * Holds what the other parts of Data lean on: scoped storage keys, the freshness test, the step
 * taken when a read falls back to local data, and the lock around balance work. That lock is a
 * shared token: balanceAcquire waits until none is set and puts its own, and balanceRelease clears
 * it and wakes the waiters. The ledger and serial calls at the end go through _onlineOnly and have
 * no local answer here.
 */
#include "data/Data.h"
#include "core/NextSignal.h"
#include "data/DataThrough.h"

#include "core/Clock.h"
#include "data/CatalogIndex.h"
#include "data/ItemKeys.h"
#include "data/LaterRelease.h"
#include "data/OnlineOnly.h"
#include "net/Api.h"
#include "net/LedgerResponse.h"
#include "net/OkResponse.h"
#include "net/SerialDashRow.h"
#include "net/SerialReportRow.h"
#include "net/ReadShortfall.h"


// Scope "s" and key "itemcats" give "s:itemcats", so the rows of two scopes stay apart in the
// store.
QString Data::k(const QString &key) { return AppSession::scope() + u':' + key; }

void Data::markOffline()
{
    if (wentOffline)
        wentOffline();
}

bool Data::_isBalanceList(const QString &key)
{
    return key.startsWith(QLatin1String("custpick:")) || key.startsWith(QLatin1String("entryacc:"))
        || key.startsWith(QLatin1String("customers:"));
}

bool Data::_fresh(const QDateTime &loadedUtc, qint64 limitMicros)
{
    // Milliseconds are turned into microseconds to match the limit: a list loaded 2 seconds ago
    // has the age 2,000,000. An age equal to the limit is no longer fresh.
    const qint64 ageMicros = (Clock::utcNow().toMSecsSinceEpoch() - loadedUtc.toMSecsSinceEpoch()) * 1000;
    return ageMicros < limitMicros;
}

void Data::_fellBack()
{
    ReadShortfall::note();
    markOffline();
}

void Data::_refuseOnlineOnly()
{
    if (AppSession::onlineOnly())
        throw OnlineOnly();
}

QCoro::Task<BalanceGuard> Data::balanceAcquire()
{
    // Every waiter wakes when the holder completes; the first to run takes the
    // lock and the others find it taken again and go back to waiting.
    while (_balanceLock) {
        // An own copy keeps the token alive through the wait, as balanceRelease lets go of the
        // shared one before it signals.
        const BalanceTokenPtr holder = _balanceLock;
        co_await NextSignal(holder.get(), &BalanceToken::done);
    }
    // Nothing suspends between the loop's last check and this line, so two waiters cannot both
    // take the lock.
    _balanceLock = std::make_shared<BalanceToken>();
    co_return BalanceGuard(_balanceLock);
}

void Data::balanceRelease(BalanceTokenPtr token)
{
    // A token that is not the present holder's is ignored, so a late or repeated release cannot
    // free a lock that someone else has taken since.
    if (!token || token != _balanceLock)
        return;
    // Cleared before the signal: a waiter that wakes looks at _balanceLock, and would go back to
    // waiting on a finished token if it were still set.
    _balanceLock.reset();
    token->complete();
}

void Data::resetForTest()
{
    _lastLists.clear();
    _catalogHotKey.reset();
    _catalogHotStamp.clear();
    _catalogStale = false;
    _catalogHot.reset();
    LaterRelease::resetForTest();
    _catalogHotNames = {};
    CatalogIndex::resetForTest();
    ItemKeys::resetForTest();
    // A load time at the epoch makes whatever is tested against it count as old.
    _catalogHotUtc = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    _catalogPageLimit = std::chrono::milliseconds(25000);
    _itemCats.reset();
    _itemCatsScope.clear();
    _catsHotUtc = _catalogHotUtc;
    _unitCodes.reset();
    _unitCodesScope.clear();
    _przHot.reset();
    _przHotKey.reset();
    _przHotUtc = _catalogHotUtc;
    _rateHot.reset();
    _rateHotKey.reset();
    _rateHotUtc = _catalogHotUtc;
    // The lock is emptied first and the holder completed after, so tasks still waiting on it are
    // not left hanging.
    if (const BalanceTokenPtr held = std::exchange(_balanceLock, nullptr))
        held->complete();
}

QCoro::Task<std::optional<LedgerResponse>> Data::ledgerRows(QList<qint64> accountIds, QString from, QString to,
                                                            bool previousBalance)
{
    // The lambda takes copies, since this function returns the task at once and its parameters end
    // with it. The calls below do the same.
    return _onlineOnly<std::optional<LedgerResponse>>(
        [=] { return Api::ledgerRows(accountIds, from, to, previousBalance); }, L::t(QStringLiteral("svc.ledger")));
}

QCoro::Task<QList<qint64>> Data::ledgerExpand(qint64 accountId)
{
    return _onlineOnly<QList<qint64>>([=] { return Api::ledgerExpand(accountId); }, L::t(QStringLiteral("svc.ledger")));
}

QCoro::Task<QList<SerialDashRow>> Data::serialDash(qint64 storeId)
{
    return _onlineOnly<QList<SerialDashRow>>([=] { return Api::serialDash(storeId); }, L::t(QStringLiteral("sn.title")));
}

QCoro::Task<QList<SerialReportRow>> Data::serialReport(QString from, QString to, QString serial, QList<qint64> types)
{
    return _onlineOnly<QList<SerialReportRow>>([=] { return Api::serialReportRun(from, to, serial, types); },
                                               L::t(QStringLiteral("sr.title")));
}

QCoro::Task<std::optional<OkResponse>> Data::serialSave(qint64 id, QString serial, qint64 orderId, bool blocked,
                                                        bool changeBlocked, bool changeHide, double cost, double price,
                                                        bool changePrice, bool hide, qint64 location)
{
    return _onlineOnly<std::optional<OkResponse>>(
        [=] {
            return Api::serialSave(id, serial, orderId, blocked, changeBlocked, changeHide, cost, price, changePrice,
                                   hide, location);
        },
        L::t(QStringLiteral("sn.card")));
}
