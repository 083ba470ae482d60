/*
 * Plants made-up count lines through the store's own save call, inside a single transaction.
 */
#include "support/CountLines.h"

#include "data/LocalDb.h"
#include "data/LocalStore.h"
#include "data/SqlTxn.h"
#include "support/RunTask.h"

namespace test_support {

QList<CountLine> seedCount(const QString &scope, qint64 wid, int count, qint64 firstMid)
{
    const std::shared_ptr<LocalDb> db = runTask(LocalStore::db());
    SqlTxn txn(db->conn());
    QList<CountLine> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        CountLine line;
        line.scope = scope;
        line.wid = wid;
        line.mid = firstMid + i;
        line.num = QString::number(firstMid + i);
        // Codes count from 0 and names from 1, so i = 12 gives SC-0012 and Counted item 13.
        line.code = QStringLiteral("SC-%1").arg(i, 4, 10, QLatin1Char('0'));
        line.name = QStringLiteral("Counted item %1").arg(i + 1);
        line.qty = 1 + i % 7;
        // The list holds what the store returned, not the line built here.
        lines << runTask(LocalStore::saveCountLine(line));
    }
    txn.commit();
    return lines;
}

}
