/*
 * Holds the data and the filter rules behind the serial dashboard. The stores are loaded first,
 * which settles the store index; _load then requests rows for that store into all, and _apply
 * narrows them into shown. A change of state or search needs only _apply, while a change of store
 * needs _load and then _apply.
 */
#include "ui/pages/stock/SerialDashState.h"

#include "core/L.h"
#include "data/Data.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"

SerialDashState::SerialDashState() : storeNames{L::t("mb.allStores")} {}

QCoro::Task<> SerialDashState::_loadStores()
{
    // Two levels of optional: the outer one is empty when the attempt failed, the inner one when
    // there are no essentials to read.
    const std::optional<std::optional<EssentialsInfo>> essentials = co_await Attempt::orNothing(Data::essentials());
    if (!essentials) {
        storeIndex = 0;
        co_return;
    }
    _takeStores(*essentials);
}

void SerialDashState::_takeStores(const std::optional<EssentialsInfo> &essentials)
{
    // storeIds and storeNames run in parallel, with entry 0 standing for all stores.
    storeIds = {0};
    storeNames = {L::t("mb.allStores")};
    if (essentials) {
        for (const NamedItem &store : essentials->stocks()) {
            bool whole = false;
            const qint64 id = store.id().trimmed().toLongLong(&whole);
            // An id that is not a whole number still gets an entry, as 0, to keep the lists
            // aligned: " 12 " becomes 12, "A1" becomes 0.
            storeIds << (whole ? id : 0);
            storeNames << store.name();
        }
    }
    const qint64 own = AppSession::user().stockId();
    // Preselects the user's own store: 7 in {0, 3, 7} gives index 2. An unlisted store, or 0,
    // falls back to all stores.
    const qsizetype at = own == 0 ? -1 : storeIds.indexOf(own);
    storeIndex = at < 0 ? 0 : int(at);
}

qint64 SerialDashState::storeIdSent() const
{
    return storeIndex >= 1 && storeIndex < storeIds.size() ? storeIds[storeIndex] : 0;
}

QCoro::Task<> SerialDashState::_load()
{
    const QList<SerialDashRow> rows = co_await Data::serialDash(storeIdSent());
    all = rows;
    loaded = true;
}

void SerialDashState::_apply(const QString &searchText)
{
    const QString query = searchText.trimmed();
    shown.clear();
    for (const SerialDashRow &row : all) {
        if (!passes(row, stateFilter))
            continue;
        if (!query.isEmpty()
            && !Data::tokenHas(query, {row.serial().value_or(QString()), row.name().value_or(QString())}))
            continue;
        shown << row;
    }
}

bool SerialDashState::passes(const SerialDashRow &row, int filter)
{
    // Hidden outranks blocked: a row that is both passes only the Hidden filter, and All leaves it
    // out too.
    const bool hidden = row.isHide() == 1;
    const bool blocked = row.isBlocked() == 1;
    switch (filter) {
    case Available:
        return !blocked && !hidden;
    case Blocked:
        return blocked && !hidden;
    case Hidden:
        return hidden;
    default:
        return !hidden;
    }
}

int SerialDashState::shownBlocked() const
{
    int count = 0;
    for (const SerialDashRow &row : shown)
        count += row.isBlocked() == 1 ? 1 : 0;
    return count;
}

QStringList SerialDashState::stateOptions()
{
    return {L::t("sn.all"), L::t("sn.avail"), L::t("sn.blocked"), L::t("sn.hidden")};
}
