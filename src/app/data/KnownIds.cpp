/*
 * Looks ids up in what the device has stored: customers in the cached lists, vouchers in the send
 * marks of the local database.
 */
#include "data/KnownIds.h"

#include "data/CustomersList.h"
#include "data/Data.h"
#include "data/LocalDb.h"
#include "data/LocalStore.h"
#include "data/SendMarks.h"
#include "net/Js.h"
#include "net/JsonList.h"

QCoro::Task<bool> KnownIds::customer(qint64 mid, qint64 aid)
{
    for (const QString &list : {customersList(), Data::custPickList(22)}) {
        const JsonListPtr rows = co_await LocalStore::getList(Data::k(list));
        // A list that is not stored or cannot be read is passed over, so false does not prove the
        // id is new.
        if (!rows)
            continue;
        for (const JsonValue &row : *rows) {
            if (!row.isObject())
                continue;
            const Js party(row.object());
            if ((mid > 0 && party.i(u"Mid") == mid) || (aid > 0 && party.i(u"Aid") == aid))
                co_return true;
        }
    }
    co_return false;
}

QCoro::Task<bool> KnownIds::voucher(qint64 savedId, qint64 opId)
{
    const QHash<qint64, qint64> saved = co_await savedVouchers();
    // The hash is keyed by operation, so the saved id is searched for by value; the operation's
    // own mark does not count against it.
    for (auto it = saved.begin(); it != saved.end(); ++it)
        if (it.key() != opId && it.value() == savedId)
            co_return true;
    co_return false;
}

QCoro::Task<QHash<qint64, qint64>> KnownIds::savedVouchers()
{
    const auto db = co_await LocalStore::db();
    co_return SendMarks::saved(db->conn());
}
