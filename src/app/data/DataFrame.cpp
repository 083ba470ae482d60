#include "data/Data.h"

#include "core/Clock.h"

#include <QCoro/QCoroSignal>

QString Data::k(const QString &key) { return AppSession::scope() + u':' + key; }

bool Data::_isBalanceList(const QString &key)
{
    return key.startsWith(QLatin1String("custpick:")) || key.startsWith(QLatin1String("entryacc:"))
        || key.startsWith(QLatin1String("customers:"));
}

bool Data::_fresh(const QDateTime &loadedUtc, qint64 limitMicros)
{
    const qint64 ageMicros = (Clock::utcNow().toMSecsSinceEpoch() - loadedUtc.toMSecsSinceEpoch()) * 1000;
    return ageMicros < limitMicros;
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
        const BalanceTokenPtr holder = _balanceLock;
        co_await qCoro(holder.get(), &BalanceToken::done);
    }
    _balanceLock = std::make_shared<BalanceToken>();
    co_return BalanceGuard(_balanceLock);
}

void Data::balanceRelease(BalanceTokenPtr token)
{
    if (!token || token != _balanceLock)
        return;
    _balanceLock.reset();
    token->complete();
}

void Data::resetForTest()
{
    _lastLists.clear();
    _catalogHotKey.reset();
    _catalogHotStamp.clear();
    _catalogStale = false;
    if (const BalanceTokenPtr held = std::exchange(_balanceLock, nullptr))
        held->complete();
}
