/*
 * Damages, removes or replaces the offline database and checks what DataRepair reports and what a
 * fresh start carries into a new file. The tests fill the store, close it, change the file by page
 * number or by path, and compare the carried rows with the payloads they were made from. The store
 * has to be closed before its file is changed, as an open connection may still hold pages of the
 * old one. A fresh start leaves the old file as a copy named after the fake clock, uses a marker
 * file to name the copy while it is unfinished, and sets a refill flag in the settings.
 */
#include "core/AppPaths.h"
#include "core/NextSignal.h"
#include "data/DataFolderLock.h"
#include "data/DataRepair.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "data/SqliteError.h"
#include "net/Json.h"
#include "support/CrashEntries.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

// The number ties a payload to its row's id. The 480 letters of padding let at most 8 rows fit a
// 4096-byte page, so 300 rows spread over at least 38 leaves and one damaged leaf loses only a
// few.
QString payloadOf(qint64 n) { return QString(R"({"n":%1,"pad":"%2"})").arg(n).arg(QString(480, QChar(char16_t('a' + n % 26)))); }

// In an empty store the ids follow the order of insertion, so operation i gets id i. Tests rely on
// this when they compare a row with payloadOf() of its id.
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
    // Lets go of the file, so that the caller can damage, rename or read it directly.
    LocalStore::close();
}

// Reads the first column, which must hold integers, since std::get throws on another type. The
// connection is read-only, so looking up pages does not alter the file under test.
QList<qint64> pages(const QString &path, const QString &sql)
{
    SqlConn conn(path, SqlConn::Mode::ReadOnly);
    SqlStmt stmt = conn.prepare(sql);
    QList<qint64> out;
    while (stmt.step())
        out << std::get<qint64>(stmt.value(0));
    return out;
}

// SQLite's dbstat table has a row for each page of a table or index. Rows were added in id order,
// so the leaf with the highest page number holds the highest ids.
QList<qint64> leafPages(const QString &path, const QString &table)
{
    return pages(path, "SELECT pageno FROM dbstat WHERE name = '" + table + "' AND pagetype = 'leaf' ORDER BY pageno");
}

// Gives 0 for a name that is not found. No page has that number: the offset in damagePage()
// becomes negative and the seek there fails the test.
qint64 rootPage(const QString &path, const QString &table)
{
    return pages(path, "SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").value(0);
}

// Pages count from 1, so page 3 starts at byte 8192. The file must have pages of 4096 bytes, and
// the write then covers exactly one of them.
void damagePage(const QString &path, qint64 page)
{
    QFile f(path);
    // ReadWrite keeps the contents, where WriteOnly alone would cut the file to nothing.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * 4096));
    f.write(QByteArray(4096, char(0xA5)));
}

struct Stored {
    qint64 id;
    QString payload;
};

// Opens the store if it is closed and leaves it open, so a test that wants to touch the file
// afterwards has to close it again.
QList<Stored> storedOps()
{
    QList<Stored> out;
    for (const PendingOp &op : runTask(LocalStore::pending("demo:ali")))
        out << Stored{op.id, op.payloadJson};
    return out;
}

// The pattern also takes the files that go with a copy, such as "-wal" and ".incomplete", and
// numbered copies such as "-2". Tests that count copies filter these or expect them.
QStringList copiesIn(const QString &folder)
{
    return QDir(folder).entryList({"od-offline.db3.damaged-*"}, QDir::Files, QDir::Name);
}

class DataRepairTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(Settings::init()); }
    QString dbPath() const { return dir.dataFolder() + "/od-offline.db3"; }
    TempDataDir dir;
    // The time stands still unless a test advances it, which fixes the name of the first copy to
    // 20260314-090507.
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7))};
};

}

TEST_F(DataRepairTest, CheckTellsSoundFromDamaged)
{
    fillStore(300, 0);
    EXPECT_EQ(runTask(DataRepair::check()), std::pair(true, QString("ok")));
    LocalStore::close();
    // Index 10 exists because 300 rows need at least 38 leaves. The page is neither the first nor
    // the last, so sound rows lie on both sides.
    damagePage(dbPath(), leafPages(dbPath(), "PendingOp")[10]);
    const auto [sound, text] = runTask(DataRepair::check());
    EXPECT_FALSE(sound);
    EXPECT_NE(text, "ok");
    EXPECT_FALSE(text.isEmpty());
}

// A row whose indexed text runs onto an overflow page, damaged there: the table and its index
// no longer agree, which only the full check compares.
TEST_F(DataRepairTest, CheckFindsADamagedOverflowPageThatTheQuickCheckMisses)
{
    PendingOp op;
    // 6000 characters are more than a 4096-byte page holds, so SQLite moves the rest of the row to
    // overflow pages.
    op.scope = QString(6000, 's');
    op.kind = "invoice";
    op.payloadJson = "{}";
    runTask(LocalStore::enqueue(op));
    LocalStore::close();
    const QList<qint64> overflow =
        pages(dbPath(), "SELECT pageno FROM dbstat WHERE name = 'PendingOp' AND pagetype = 'overflow' ORDER BY pageno");
    ASSERT_FALSE(overflow.isEmpty());
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // An overflow page begins with the number of the next one. Starting 200 bytes in leaves
        // that link whole, so the chain can still be followed and only the text differs from the
        // index's copy.
        ASSERT_TRUE(f.seek((overflow.first() - 1) * 4096 + 200));
        f.write(QByteArray(100, char(0xA5)));
    }
    {
        SqlConn conn(dbPath(), SqlConn::Mode::ReadOnly);
        SqlStmt quick = conn.prepare("PRAGMA quick_check");
        ASSERT_TRUE(quick.step());
        ASSERT_EQ(std::get<QString>(quick.value(0)), "ok") << "the quick check passes this damage";
    }
    const auto [sound, text] = runTask(DataRepair::check());
    EXPECT_FALSE(sound);
    EXPECT_TRUE(text.contains("missing from index")) << text.toStdString();
}

// A file emptied, truncated or replaced is a lost queue, not a first start: the store's open
// and the check report it, naming the set-aside copies that may hold it; a fresh start settles it.
TEST_F(DataRepairTest, ALostQueueIsReportedUntilAFreshStart)
{
    const struct {
        const char *what;
        std::function<void(const QString &)> lose;
    } cases[] = {
        {"truncated to 0 bytes",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         }},
        {"deleted", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }},
        {"replaced by an empty database",
         [](const QString &path) {
             ASSERT_TRUE(QFile::remove(path));
             // Opens by path through LocalDb and not through LocalStore, so the result is a valid
             // database with an empty queue.
             LocalDb::openAt(path)->close();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own, and the settings are read anew for it, so that one
        // lost queue does not affect the next case.
        TempDataDir caseDir;
        runTask(Settings::init());
        fillStore(4, 0);
        runTask(DataRepair::startFresh()); // leaves a copy that holds the queue too
        LocalStore::close();
        const QString path = caseDir.dataFolder() + "/od-offline.db3";
        c.lose(path);

        try {
            runTask(LocalStore::db());
            ADD_FAILURE() << "the store opened a file that lost its queue";
        } catch (const SqliteError &e) {
            const QString text = QString::fromUtf8(e.what());
            // Four operations were queued, so #4 is the highest id that the message has to name as
            // missing.
            EXPECT_TRUE(text.contains("#4")) << text.toStdString();
            EXPECT_TRUE(text.contains("od-offline.db3.damaged-20260314-090507")) << text.toStdString();
        }
        const auto [sound, text] = runTask(DataRepair::check());
        EXPECT_FALSE(sound);
        EXPECT_TRUE(text.contains("lost")) << text.toStdString();

        EXPECT_EQ(runTask(DataRepair::startFresh()).ops, 0);
        EXPECT_EQ(runTask(DataRepair::check()), std::pair(true, QString("ok"))) << "not reported again";
        PendingOp next;
        next.scope = "demo:ali";
        // The new file is empty, yet the next id is 5 and not 1: ids given out before the loss are
        // not used again.
        EXPECT_EQ(runTask(LocalStore::enqueue(next)), 5);
        LocalStore::close();
    }
}

TEST_F(DataRepairTest, CheckOfAFileThatIsNoDatabaseFailsSoftly)
{
    AppPaths::dataSync();
    QFile junk(dbPath());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Two pages' worth of bytes without the SQLite header make a file of plausible size that no
    // connection can read.
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    const auto [sound, text] = runTask(DataRepair::check());
    EXPECT_FALSE(sound);
    EXPECT_TRUE(text.contains("SqliteError")) << text.toStdString();
    // The check turns the error into a result and leaves one crash entry, so the caller gets an
    // answer and the cause is still recorded.
    EXPECT_EQ(test_support::crashLabels(), QStringList({"DataRepair.Check"}));
}

TEST_F(DataRepairTest, FreshStartCarriesSoundRowsWithTheirIds)
{
    fillStore(5, 2);
    // Takes away the first row, so the carried ids are 2 to 5. Rows that were numbered anew would
    // start at 1 and show at once.
    runTask(LocalStore::deleteOp(1));
    // waiting() only counts what could be carried, operations first and count lines second. It
    // runs before the fresh start to show that both see the same rows.
    EXPECT_EQ(runTask(DataRepair::waiting()), std::pair(std::optional<qint64>(4), std::optional<qint64>(2)));
    const FreshResult result = runTask(DataRepair::startFresh());
    EXPECT_EQ(result.ops, 4);
    EXPECT_EQ(result.counts, 2);
    EXPECT_FALSE(result.lossy);

    const QList<PendingOp> ops = runTask(LocalStore::pending("demo:ali"));
    ASSERT_EQ(ops.size(), 4);
    EXPECT_EQ(ops[0].id, 2);
    EXPECT_EQ(ops[0].payloadJson, payloadOf(2));
    // The first carried row is id 2, which was stored with 2 * 1.5 = 3.0.
    EXPECT_EQ(ops[0].total, 3.0);
    EXPECT_EQ(ops[0].createdAt.local(), clock.now());
    EXPECT_EQ(runTask(LocalStore::countLines("demo:ali", 1)).size(), 2);
    EXPECT_TRUE(runTask(LocalStore::get("demo:ali:items")).isNull()) << "the cache is left behind";
    PendingOp next;
    next.scope = "demo:ali";
    EXPECT_EQ(runTask(LocalStore::enqueue(next)), 6);
    // Cached lists are not carried, so the flag stays in the settings to tell that they have to be
    // fetched again.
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
    // There was no file to move aside, so no copy appears; the new file and the refill flag come
    // all the same.
    EXPECT_TRUE(copiesIn(dir.dataFolder()).isEmpty());
    EXPECT_TRUE(DataRepair::refillPending());
}

TEST_F(DataRepairTest, DamagedPagesCarryTheReadableRowsAndKeepTheCopy)
{
    fillStore(300, 40);
    const QList<qint64> leaves = leafPages(dbPath(), "PendingOp");
    ASSERT_GT(leaves.size(), 20);
    // With the damage in the middle, rows lie before and after the gap. Ids 1 and 300 must both
    // come through, so reading has to go on past the page that fails.
    damagePage(dbPath(), leaves[leaves.size() / 2]);

    const auto [readable, lines] = runTask(DataRepair::waiting());
    const FreshResult result = runTask(DataRepair::startFresh());
    EXPECT_EQ(readable, result.ops);
    EXPECT_TRUE(result.lossy);
    // One leaf holds at most 8 rows, so more than 280 of the 300 have to be left, while fewer than
    // 300 shows that the damage was real.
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
    // The ".incomplete" file marks a copy that still holds rows which were not carried.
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
             // sqlite_sequence keeps the highest id given out, 300 here, which shows that rows are
             // missing after the last readable one. With that page damaged too, the loss still has
             // to be noticed.
             return QList<qint64>{leafPages(p, "PendingOp").last(), rootPage(p, "sqlite_sequence")};
         },
         false, true},
    };
    for (const Case &c : cases) {
        TempDataDir caseDir;
        runTask(Settings::init());
        fillStore(300, 10);
        const QString path = caseDir.dataFolder() + "/od-offline.db3";
        // The page list is complete before the loop starts, so both numbers are looked up while
        // the file is still sound.
        for (qint64 page : c.pagesToDamage(path))
            damagePage(path, page);
        const FreshResult result = runTask(DataRepair::startFresh());
        EXPECT_EQ(result.ops == -1, c.opsUnreadable) << c.where << " " << result.ops;
        EXPECT_EQ(result.lossy, c.lossy) << c.where;
        // The count lines are in another table on other pages, so they all come through whatever
        // happens to the queue.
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
    // The later starts make copies at seconds 08, 09 and 10. The newest two stay, and the copy of
    // second 07 stays as well because its queue could not be read: three in all.
    for (int i = 0; i < 3; ++i) {
        clock.advance(1s);
        runTask(DataRepair::startFresh());
    }
    const QStringList copies = copiesIn(dir.dataFolder());
    EXPECT_TRUE(copies.contains(kept)) << copies.join(", ").toStdString();
    // Names that end in a digit are the database copies themselves; ".incomplete" files drop out
    // of the count.
    EXPECT_EQ(copies.filter(QRegularExpression("\\d$")).size(), 3) << "the two newest and the kept one";
}

TEST_F(DataRepairTest, ThreeFreshStartsKeepTheTwoNewestCopies)
{
    fillStore(3, 1);
    for (int i = 0; i < 3; ++i) {
        // An empty "-wal" file beside the database shows that a companion file moves with its copy
        // and is removed with it. The starts run at seconds 07, 08 and 09, so the pair of 07 goes.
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
    // The clock is not advanced, so all three starts want the same name. The copies are numbered,
    // and the plain name sorts before "-2" and "-3", so it counts as the oldest and is the one
    // removed.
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
    // A folder with something inside stands where the new file is to be written. The start fails
    // before it moves the old file, so there is no copy and no refill flag, and the queue is where
    // it was.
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

// A fresh start that stopped after moving the file aside left a marker; the next start
// finds an empty file where the queue was and reports it lost, and the retry carries from
// that copy and from whatever the new file holds.
TEST_F(DataRepairTest, RetryCarriesFromTheCopyTheMarkerNames)
{
    fillStore(3, 1);
    // The time in this name is not the fake clock's, so the copy can be found only by its name in
    // the marker or by a search, not by the current time.
    const QString copy = dbPath() + ".damaged-20260314-080000";
    ASSERT_TRUE(QFile::rename(dbPath(), copy));
    QFile marker(dbPath() + ".repair-from");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    // The marker holds the bare file name without its folder, ended by a line break.
    marker.write("od-offline.db3.damaged-20260314-080000\n");
    marker.close();
    EXPECT_THROW(runTask(LocalStore::db()), SqliteError) << "the emptied queue is not taken for a first start";
    // Opening by path passes by the refusal checked above. The row gets id 1 in the new file,
    // which clashes with id 1 in the copy.
    LocalDb::openAt(dbPath())->conn().exec(
        R"(INSERT INTO "PendingOp" ("Scope","Kind","PayloadJson") VALUES ('demo:ali','invoice','later'))");

    // Three rows in the copy and one in the new file: the count covers both sources before
    // anything is moved.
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

namespace {

// The process ends with SIGKILL right after a step of its fresh start.
void freshStartKilledAfter(DataRepair::FreshStep step)
{
    // The child is the program on the folder now.
    LocalStore::close();
    // This process holds the data folder, and closing the store does not give it up; without the
    // release the child would be refused.
    DataFolderLock::releaseForTest();
    QProcess child;
    child.start(REPAIR_CHILD, {QString::number(int(step))});
    ASSERT_TRUE(child.waitForFinished(30000));
    // A normal exit would mean that the child got to its end without being killed at the step, and
    // the test would prove nothing.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
}

// The numbers the queued payloads carry, in queue order: "1,2,3,4,5" for the filled store.
QString carriedNumbers()
{
    static const QRegularExpression number(R"re("n":(\d+))re");
    QStringList out;
    // A payload without a number adds an empty entry, so a wrong row shows as a gap, as in "1,,3",
    // and is not passed over.
    for (const Stored &op : storedOps())
        out << number.match(op.payload).captured(1);
    return out.join(',');
}

}

// Wherever a fresh start is killed, the next start reports the queue lost or finds it whole,
// and the fresh start the user runs then carries every operation once.
TEST_F(DataRepairTest, AKillAtEachStepOfAFreshStartLosesAndDoublesNothing)
{
    using Step = DataRepair::FreshStep;
    const Step steps[] = {Step::Written, Step::Marked, Step::MovedAside, Step::InPlace, Step::Unmarked};
    for (const Step step : steps) {
        SCOPED_TRACE(int(step));
        TempDataDir caseDir;
        runTask(Settings::init());
        fillStore(5, 2);
        freshStartKilledAfter(step);
        // This process still has the settings it read before the child ran. They are dropped and
        // read again, as a newly started program would do.
        Settings::resetForTest();
        runTask(Settings::init());

        try {
            // Two outcomes are accepted: the store opens with the full queue, or it refuses with
            // SqliteError. Opening with some rows missing or doubled is the failure this looks
            // for.
            EXPECT_EQ(carriedNumbers(), "1,2,3,4,5") << "a queue that opens is whole";
        } catch (const SqliteError &) {
            // Reported as lost: the user is offered the fresh start below.
        }
        // If the queue could be read, the store is open now, and it has to be closed before its
        // file is replaced.
        LocalStore::close();
        const FreshResult retry = runTask(DataRepair::startFresh());
        EXPECT_EQ(retry.ops, 5);
        EXPECT_EQ(carriedNumbers(), "1,2,3,4,5");
        EXPECT_EQ(runTask(LocalStore::countLines("demo:ali", 1)).size(), 2);
        // A marker left behind would send a later start back to a copy whose rows are already
        // carried.
        EXPECT_FALSE(QFile::exists(caseDir.dataFolder() + "/od-offline.db3.repair-from"));
        LocalStore::close();
    }
}

TEST_F(DataRepairTest, CarriedColumnsFollowTheNewTable)
{
    AppPaths::dataSync();
    {
        // The inner block closes this connection before the repair moves the file.
        SqlConn old(dbPath(), SqlConn::Mode::ReadWriteCreate);
        // The table has a column the new one lacks, "Extra", and lacks others the new one has,
        // such as "LastError". Only columns known to both sides are carried: "Extra" is dropped
        // and "LastError" stays null.
        old.exec(R"(CREATE TABLE "PendingOp" ("Id" integer primary key autoincrement, "Scope" varchar,
                 "Kind" varchar, "PayloadJson" varchar, "Extra" varchar))");
        // Ids 7 and 9 leave gaps, so rows numbered anew would not keep the 7 that is checked
        // below.
        old.exec(R"(INSERT INTO "PendingOp" VALUES (7, 'demo:ali', 'invoice', '{}', 'dropped'))");
        old.exec(R"(INSERT INTO "PendingOp" ("Id", "Scope", "Kind") VALUES (9, 'demo:ali', 'visit'))");
    }
    const FreshResult result = runTask(DataRepair::startFresh());
    EXPECT_EQ(result.ops, 2);
    // Zero means that nothing was waiting, while -1 is kept for a table that is there but cannot
    // be read.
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
    // Stands in for a running sync: the task it returns ends only when syncDone changes its name.
    DataRepair::waitForSyncIdle = [&syncDone, &waited]() -> QCoro::Task<> {
        waited = true;
        // The object is passed as a parameter because a coroutine keeps copies of its parameters.
        // A capture would live in the temporary lambda, which is gone by the time the task
        // resumes.
        return [](QObject *done) -> QCoro::Task<> { co_await NextSignal(done, &QObject::objectNameChanged); }(&syncDone);
    };
    bool finished = false;
    auto repair = [](bool *flag) -> QCoro::Task<> {
        co_await DataRepair::startFresh();
        *flag = true;
    }(&finished);
    // Gives the started repair one pass of the event loop, so that it would have moved the file by
    // now if it did not wait.
    QCoreApplication::processEvents();
    EXPECT_TRUE(waited);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(copiesIn(dir.dataFolder()).isEmpty()) << "nothing moved while the sync runs";
    // A new name makes the object emit objectNameChanged, which resumes the waiting task and with
    // it the fresh start.
    syncDone.setObjectName("done");
    EXPECT_TRUE(test_support::waitUntil([&] { return finished; }));
    EXPECT_EQ(copiesIn(dir.dataFolder()).size(), 1);
    // The hook outlives the test and refers to its local variables, so it must be cleared before
    // they go; a later fresh start would otherwise call into them.
    DataRepair::waitForSyncIdle = nullptr;
}
