#include "ui/pages/orvane/OrvaneJobs.h"

#include "data/Data.h"
#include "net/CustRow.h"
#include "net/EntryAccountRow.h"
#include "session/AppSession.h"

namespace {

constexpr qint64 customerScope = 3;
constexpr qint64 saleTp = 22;

QString effectsKey(OJob job)
{
    return job == OJob::sale ? Data::custPickList(saleTp) : QStringLiteral("entryacc:") + QString::number(customerScope);
}

}

QCoro::Task<QMap<qint64, double>> OrvaneJobs::_serverBalances(OJob job)
{
    QMap<qint64, double> balances;
    if (job == OJob::sale) {
        const QList<CustRow> rows = co_await Data::accountList(saleTp, QString());
        for (const CustRow &row : rows)
            balances.insert(row.aid(), row.accBalance());
    } else {
        const QList<EntryAccountRow> rows = co_await Data::entryAccountList(QString(), customerScope);
        for (const EntryAccountRow &row : rows)
            balances.insert(row.aid(), row.balance());
    }
    co_return balances;
}

QCoro::Task<QMap<qint64, double>> OrvaneJobs::balances(OJob job)
{
    QMap<qint64, double> balances = co_await _serverBalances(job);
    if (!AppSession::offline())
        co_return balances;
    const Data::Effects effects = co_await Data::pendingBalanceEffects(effectsKey(job));
    for (auto effect = effects.cbegin(); effect != effects.cend(); ++effect) {
        const auto held = balances.find(effect.key());
        // An account the list does not hold has no balance to adjust.
        if (held != balances.end())
            *held += effect.value();
    }
    const QMap<qint64, double> adjusted = balances;
    co_return adjusted;
}
