#include "core/AppPaths.h"
#include "data/DataRepair.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "net/Json.h"
#include "support/CrashEntries.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

QString payloadOf(qint64 n) { return QString(R"({"n":%1,"pad":"%2"})").arg(n).arg(QString(480, QChar(char16_t('a' + n % 26)))); }

void fillStore(int ops, int lines)
{
    for (int i = 1; i <= ops; ++i) {
        PendingOp op;
        op.scope = "demo:ali";
        op.kind = "invoice";
        op.payloadJson = payloadOf(i);
        op.descr = QString("sale %1").arg(i);
        op.total = i * 1.5;
        runTask(LocalStore::enqueue(op));
    }
    for (int i = 1; i <= lines; ++i) {
        CountLine line;
        line.scope = "demo:ali";
        line.wid = 1;
        line.mid = i;
        line.qty = i;
        runTask(LocalStore::saveCountLine(line));
    }
    runTask(LocalStore::set("demo:ali:items", JsonValue("cache")));
    LocalStore::close();
}

QList<qint64> pages(const QString &path, const QString &sql)
{
    SqlConn conn(path, SqlConn::Mode::ReadOnly);
    SqlStmt stmt = conn.prepare(sql);
    QList<qint64> out;
    while (stmt.step())
        out << std::get<qint64>(stmt.value(0));
    return out;
}

QList<qint64> leafPages(const QString &path, const QString &table)
{
    return pages(path, "SELECT pageno FROM dbstat WHERE name = '" + table + "' AND pagetype = 'leaf' ORDER BY pageno");
}

qint64 rootPage(const QString &path, const QString &table)
{
    return pages(path, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").value(0);
}

void damagePage(const QString &path, qint64 page)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * 4096));
    f.write(QByteArray(4096, char(0xA5)));
}

struct Stored {
    qint64 id;
    QString payload;
};

QList<Stored> storedOps()
{
    QList<Stored> out;
    for (const PendingOp &op : runTask(LocalStore::pending("demo:ali")))
        out << Stored{op.id, op.payloadJson};
    return out;
}

QStringList copiesIn(const QString &folder)
{
    return QDir(folder).entryList({"od-offline.db3.damaged-*"}, QDir::Files, QDir::Name);
}

class DataRepairTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(Settings::init()); }
    QString dbPath() const { return dir.dataFolder() + "/od-offline.db3"; }
    TempDataDir dir;
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7))};
};

}

TEST_F(DataRepairTest, CheckTellsSoundFromDamaged)
{
    fillStore(300, 0);
    EXPECT_EQ(runTask(DataRepair::check()), std::pair(true, QString("ok")));
    LocalStore::close();
    damagePage(dbPath(), leafPages(dbPath(), "PendingOp")[10]);
    const auto [sound, text] = runTask(DataRepair::check());
    EXPECT_FALSE(sound);
    EXPECT_NE(text, "ok");
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(DataRepairTest, CheckOfAFileThatIsNoDatabaseFailsSoftly)
{
    AppPaths::dataSync();
    QFile junk(dbPath());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    const auto [sound, text] = runTask(DataRepair::check());
    EXPECT_FALSE(sound);
    EXPECT_TRUE(text.contains("SqliteError")) << text.toStdString();
    EXPECT_EQ(test_support::crashLabels(), QStringList({"DataRepair.Check"}));
}

TEST_F(DataRepairTest, FreshStartCarriesSoundRowsWithTheirIds)
{
    fillStore(5, 2);
    runTask(LocalStore::deleteOp(1));
    EXPECT_EQ(runTask(DataRepair::waiting()), std::pair(std::optional<qint64>(4), std::optional<qint64>(2)));
    const FreshResult result = runTask(DataRepair::startFresh());
    EXPECT_EQ(result.ops, 4);
    EXPECT_EQ(result.counts, 2);
    EXPECT_FALSE(result.lossy);

    const QList<PendingOp> ops = runTask(LocalStore::pending("demo:ali"));
    ASSERT_EQ(ops.size(), 4);
    EXPECT_EQ(ops[0].id, 2);
    EXPECT_EQ(ops[0].payloadJson, payloadOf(2));
    EXPECT_EQ(ops[0].total, 3.0);
    EXPECT_EQ(ops[0].createdAt, clock.now());
    EXPECT_EQ(runTask(LocalStore::countLines("demo:ali", 1)).size(), 2);
    EXPECT_TRUE(runTask(LocalStore::get("demo:ali:items")).isNull()) << "the cache is left behind";
    PendingOp next;
    next.scope = "demo:ali";
    EXPECT_EQ(runTask(LocalStore::enqueue(next)), 6);
    EXPECT_EQ(Settings::str("rorod.refillCache"), "repair");
    EXPECT_TRUE(DataRepair::refillPending());
    EXPECT_EQ(copiesIn(dir.dataFolder()), QStringList({"od-offline.db3.damaged-20260314-090507"}));
}

TEST_F(DataRepairTest, FreshStartWithoutAnyDatabase)
{
    EXPECT_FALSE(DataRepair::refillPending());
    const FreshResult result = runTask(DataRepair::startFresh());
    EXPECT_EQ(result.ops, 0);
    EXPECT_EQ(result.counts, 0);
    EXPECT_TRUE(QFile::exists(dbPath()));
    EXPECT_TRUE(copiesIn(dir.dataFolder()).isEmpty());
    EXPECT_TRUE(DataRepair::refillPending());
}

TEST_F(DataRepairTest, DamagedPagesCarryTheReadableRowsAndKeepTheCopy)
{
    fillStore(300, 40);
    const QList<qint64> leaves = leafPages(dbPath(), "PendingOp");
    ASSERT_GT(leaves.size(), 20);
    damagePage(dbPath(), leaves[leaves.size() / 2]);

    const auto [readable, lines] = runTask(DataRepair::waiting());
    const FreshResult result = runTask(DataRepair::startFresh());
    EXPECT_EQ(readable, result.ops);
    EXPECT_TRUE(result.lossy);
    EXPECT_GT(result.ops, 280);
    EXPECT_LT(result.ops, 300);
    EXPECT_EQ(result.counts, 40);

    const QList<Stored> ops = storedOps();
    EXPECT_EQ(ops.size(), result.ops);
    for (const Stored &op : ops)
        EXPECT_EQ(op.payload, payloadOf(op.id)) << "id " << op.id << " kept with its own row";
    EXPECT_EQ(ops.first().id, 1);
    EXPECT_EQ(ops.last().id, 300);
    EXPECT_EQ(runTask(LocalStore::db())->integrity(), "ok");
    const QStringList copies = copiesIn(dir.dataFolder());
    EXPECT_TRUE(copies.contains("od-offline.db3.damaged-20260314-090507"));
    EXPECT_TRUE(copies.contains("od-offline.db3.damaged-20260314-090507.incomplete"));
}

// Where the damage sits decides how much can be found.
TEST_F(DataRepairTest, DamageTable)
{
    struct Case {
        const char *where;
        std::function<QList<qint64>(const QString &)> pagesToDamage;
        bool opsUnreadable;
        bool lossy;
    } cases[] = {
        {"the table's root", [](const QString &p) { return QList<qint64>{rootPage(p, "PendingOp")}; }, true, false},
        {"the last leaf, highest id from the counter",
         [](const QString &p) { return QList<qint64>{leafPages(p, "PendingOp").last()}; }, false, true},
        {"the last leaf and the counter: the bound is a guess",
         [](const QString &p) {
             return QList<qint64>{leafPages(p, "PendingOp").last(), rootPage(p, "sqlite_sequence")};
         },
         false, true},
    };
    for (const Case &c : cases) {
        TempDataDir caseDir;
        runTask(Settings::init());
        fillStore(300, 10);
        const QString path = caseDir.dataFolder() + "/od-offline.db3";
        for (qint64 page : c.pagesToDamage(path))
            damagePage(path, page);
        const FreshResult result = runTask(DataRepair::startFresh());
        EXPECT_EQ(result.ops == -1, c.opsUnreadable) << c.where << " " << result.ops;
        EXPECT_EQ(result.lossy, c.lossy) << c.where;
        EXPECT_EQ(result.counts, 10) << c.where;
        if (!c.opsUnreadable) {
            EXPECT_GT(result.ops, 280) << c.where;
            EXPECT_LT(result.ops, 300) << c.where;
        }
        EXPECT_EQ(copiesIn(caseDir.dataFolder()).filter(".incomplete").size(), 1) << c.where;
    }
}

TEST_F(DataRepairTest, UnreadableQueueStaysInItsCopyThroughLaterFreshStarts)
{
    fillStore(300, 0);
    damagePage(dbPath(), rootPage(dbPath(), "PendingOp"));
    EXPECT_EQ(runTask(DataRepair::waiting()).first, std::nullopt);
    EXPECT_EQ(runTask(DataRepair::startFresh()).ops, -1);
    const QString kept = "od-offline.db3.damaged-20260314-090507";
    for (int i = 0; i < 3; ++i) {
        clock.advance(1s);
        runTask(DataRepair::startFresh());
    }
    const QStringList copies = copiesIn(dir.dataFolder());
    EXPECT_TRUE(copies.contains(kept)) << copies.join(", ").toStdString();
    EXPECT_EQ(copies.filter(QRegularExpression("\\d$")).size(), 3) << "the two newest and the kept one";
}

TEST_F(DataRepairTest, ThreeFreshStartsKeepTheTwoNewestCopies)
{
    fillStore(3, 1);
    for (int i = 0; i < 3; ++i) {
        QFile wal(dbPath() + "-wal");
        ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
        wal.close();
        runTask(DataRepair::startFresh());
        clock.advance(1s);
    }
    EXPECT_EQ(copiesIn(dir.dataFolder()), QStringList({"od-offline.db3.damaged-20260314-090508",
                                                       "od-offline.db3.damaged-20260314-090508-wal",
                                                       "od-offline.db3.damaged-20260314-090509",
                                                       "od-offline.db3.damaged-20260314-090509-wal"}));
    EXPECT_EQ(storedOps().size(), 3) << "the unsent work is in the file and both kept copies";
}

TEST_F(DataRepairTest, CopyOfTheSameSecondGetsANumber)
{
    fillStore(1, 0);
    runTask(DataRepair::startFresh());
    runTask(DataRepair::startFresh());
    EXPECT_EQ(copiesIn(dir.dataFolder()), QStringList({"od-offline.db3.damaged-20260314-090507",
                                                       "od-offline.db3.damaged-20260314-090507-2"}));
    runTask(DataRepair::startFresh());
    EXPECT_EQ(copiesIn(dir.dataFolder()), QStringList({"od-offline.db3.damaged-20260314-090507-2",
                                                       "od-offline.db3.damaged-20260314-090507-3"}))
        << "sorted by path, \"-3\" and \"-2\" are the newest";
}

TEST_F(DataRepairTest, FailedFreshStartLeavesTheFileForTheRetry)
{
    fillStore(4, 1);
    ASSERT_TRUE(QDir().mkpath(dbPath() + ".fresh/blocked"));
    EXPECT_ANY_THROW(runTask(DataRepair::startFresh()));
    EXPECT_EQ(test_support::crashLabels(), QStringList({"DataRepair.Fresh"}));
    EXPECT_TRUE(copiesIn(dir.dataFolder()).isEmpty());
    EXPECT_FALSE(DataRepair::refillPending());

    QDir(dbPath() + ".fresh").removeRecursively();
    const FreshResult retry = runTask(DataRepair::startFresh());
    EXPECT_EQ(retry.ops, 4);
    EXPECT_EQ(retry.counts, 1);
}

// A fresh start that stopped after moving the file aside left a marker; the
// retry carries from that copy and from whatever the new file holds.
TEST_F(DataRepairTest, RetryCarriesFromTheCopyTheMarkerNames)
{
    fillStore(3, 1);
    const QString copy = dbPath() + ".damaged-20260314-080000";
    ASSERT_TRUE(QFile::rename(dbPath(), copy));
    QFile marker(dbPath() + ".repair-from");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("od-offline.db3.damaged-20260314-080000");
    marker.close();
    PendingOp later;
    later.scope = "demo:ali";
    later.payloadJson = "later";
    runTask(LocalStore::enqueue(later));
    LocalStore::close();

    EXPECT_EQ(runTask(DataRepair::waiting()).first, 4);
    const FreshResult result = runTask(DataRepair::startFresh());
    EXPECT_EQ(result.ops, 4);
    EXPECT_FALSE(result.lossy);
    const QList<Stored> ops = storedOps();
    ASSERT_EQ(ops.size(), 4);
    EXPECT_EQ(ops[0].payload, payloadOf(1));
    EXPECT_EQ(ops[3].payload, "later") << "a clashing id gets a new one after the carried rows";
    EXPECT_EQ(ops[3].id, 4);
    EXPECT_FALSE(QFile::exists(dbPath() + ".repair-from"));
}

TEST_F(DataRepairTest, CarriedColumnsFollowTheNewTable)
{
    AppPaths::dataSync();
    {
        SqlConn old(dbPath(), SqlConn::Mode::ReadWriteCreate);
        old.exec(R"(CREATE TABLE "PendingOp" ("Id" integer primary key autoincrement, "Scope" varchar,
                 "Kind" varchar, "PayloadJson" varchar, "Extra" varchar))");
        old.exec(R"(INSERT INTO "PendingOp" VALUES (7, 'demo:ali', 'invoice', '{}', 'dropped'))");
        old.exec(R"(INSERT INTO "PendingOp" ("Id", "Scope", "Kind") VALUES (9, 'demo:ali', 'visit'))");
    }
    const FreshResult result = runTask(DataRepair::startFresh());
    EXPECT_EQ(result.ops, 2);
    EXPECT_EQ(result.counts, 0) << "a missing table carries nothing, not -1";
    SqlStmt row = runTask(LocalStore::db())->conn().prepare(R"(SELECT * FROM "PendingOp" ORDER BY "Id")");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(std::get<qint64>(row.value("Id")), 7);
    EXPECT_EQ(row.text("PayloadJson"), "{}");
    EXPECT_TRUE(row.isNull("LastError"));
    EXPECT_FALSE(row.has("Extra"));
}

TEST_F(DataRepairTest, FreshStartWaitsForTheSyncToEnd)
{
    fillStore(2, 0);
    QObject syncDone;
    bool waited = false;
    DataRepair::waitForSyncIdle = [&syncDone, &waited]() -> QCoro::Task<> {
        waited = true;
        return [](QObject *done) -> QCoro::Task<> { co_await qCoro(done, &QObject::objectNameChanged); }(&syncDone);
    };
    bool finished = false;
    auto repair = [](bool *flag) -> QCoro::Task<> {
        co_await DataRepair::startFresh();
        *flag = true;
    }(&finished);
    QCoreApplication::processEvents();
    EXPECT_TRUE(waited);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(copiesIn(dir.dataFolder()).isEmpty()) << "nothing moved while the sync runs";
    syncDone.setObjectName("done");
    EXPECT_TRUE(test_support::waitUntil([&] { return finished; }));
    EXPECT_EQ(copiesIn(dir.dataFolder()).size(), 1);
    DataRepair::waitForSyncIdle = nullptr;
}
