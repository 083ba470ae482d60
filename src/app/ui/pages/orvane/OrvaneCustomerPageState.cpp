/*
 * Works out what the customer hub shows for a job from the session's rights, the stored customers
 * and the balances read for them.
 */
#include "ui/pages/orvane/OrvaneCustomerPageState.h"

#include "core/L.h"
#include "session/AppSession.h"

QList<RecentCustomer> OrvaneCustomerPageState::withBalances(QList<RecentCustomer> recent,
                                                           const QMap<qint64, double> &balances)
{
    for (RecentCustomer &customer : recent) {
        // An account the map lacks keeps its stored balance: with accounts 5 at 10 and 9 at 20, a
        // map of 5 to 35 gives 35 and 20.
        const auto known = balances.constFind(customer.picked.accountId);
        if (known != balances.constEnd())
            customer.picked = customer.picked.withBalance(*known);
    }
    return recent;
}

// A visit leaves the switch and takes the last return, which differs from the one for take in its
// title and in not setting showScopes.
AccountPickerState::Args OrvaneCustomerPageState::pickerArgs(OJob job)
{
    switch (job) {
    case OJob::sale:
        return {.kind = QStringLiteral("cust"), .tp = 22, .title = L::t(QStringLiteral("pos.pickCust"))};
    case OJob::take:
        return {.kind = QStringLiteral("entry"), .tp = 22, .scope = 3, .title = L::t(QStringLiteral("tp.partyAcc")),
                .showScopes = true};
    case OJob::visit:
        break;
    }
    return {.kind = QStringLiteral("entry"), .tp = 22, .scope = 3, .title = L::t(QStringLiteral("vis.pickCustTitle"))};
}

bool OrvaneCustomerPageState::cashShown() const { return job == OJob::sale && AppSession::entryWithoutClient(); }

std::optional<QString> OrvaneCustomerPageState::countText() const
{
    if (count < 1)
        return std::nullopt;
    return QString::number(count);
}
