/*
 * Lists the stocks as pairs of numeric id and name, in the essentials' own order, with an empty
 * list for none.
 */
#include "ui/pages/stock/TrnStores.h"

#include "net/EssentialsInfo.h"

namespace trn_stores {

QList<std::pair<qint64, QString>> of(const EssentialsInfo &essentials)
{
    QList<std::pair<qint64, QString>> out;
    for (const NamedItem &store : essentials.stocks()) {
        bool parsed = false;
        const qint64 id = store.id().trimmed().toLongLong(&parsed);
        if (parsed)
            out.append({id, store.name()});
    }
    return out;
}

}
