/*
 * Checks that aside_write::settled() does not finish while a write begun by aside_write::run()
 * still waits for a file held elsewhere.
 */
#include "data/AsideWrite.h"
#include "data/LocalStore.h"
#include "support/FileHeldElsewhere.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using test_support::FileHeldElsewhere;
using test_support::runTask;

TEST(AsideWrite, TheFileIsSettledOnlyOnceEveryWriteOutOnAWorkerHasLanded)
{
    test_support::TempDataDir dir;
    SqlConn &conn = runTask(LocalStore::db())->conn();
    const QString path = LocalStore::filePath();
    // Waits out any earlier writes first, so that the later settled() has just the one write below
    // to wait for.
    runTask(aside_write::settled());

    const FileHeldElsewhere held(path, 300);
    QCoro::Task<> write = aside_write::run(path, [](SqlConn &worker) {
        worker.exec(QStringLiteral(R"(INSERT INTO "KvRow" ("Key","Json","UpdatedAt") VALUES ('s:k','1',0))"));
    });
    // The write task itself is awaited only at the end, so the row can be there now only because
    // settled() waited for it.
    runTask(aside_write::settled());
    EXPECT_TRUE(held.ended());
    EXPECT_TRUE(conn.prepare(R"(SELECT 1 FROM "KvRow" WHERE "Key" = 's:k')").step()) << "the write had landed";
    runTask(std::move(write));
}
