#include "data/LocalDb.h"
#include "data/SqliteError.h"
#include "data/Ticks.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <ctime>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

QStringList masterTexts(SqlConn &conn)
{
    QStringList texts;
    // Indexes that SQLite makes itself, such as the one behind the varchar primary key of KvRow,
    // have a NULL sql and are left out.
    SqlStmt stmt = conn.prepare("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
    while (stmt.step())
        texts << stmt.text("sql");
    return texts;
}

QStringList columnsOf(SqlConn &conn, const QString &table)
{
    QStringList names;
    SqlStmt stmt = conn.prepare("PRAGMA table_info(\"" + table + "\")");
    while (stmt.step())
        names << stmt.text("name");
    return names;
}

// Counts the transactions the upkeep starts, through SQLite's own change counter.
int changeCounter(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray head = f.read(100);
    // The counter is a four-byte big-endian number at offset 24 of the header, so the bytes 0, 0,
    // 0, 1 give 1. Going through uchar keeps a byte above 127 from turning negative before the
    // shift.
    return (uchar(head[24]) << 24) | (uchar(head[25]) << 16) | (uchar(head[26]) << 8) | uchar(head[27]);
}

class LocalDbTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return dir.root() + '/' + name; }
    TempDataDir dir;
};

}

TEST_F(LocalDbTest, FreshFileHoldsExactlyTheSchemaTexts)
{
    auto db = runTask(LocalDb::open(file("a.db3")));
    const QStringList expected = {
        "CREATE TABLE \"KvRow\" (\n"
        "\"Key\" varchar primary key not null ,\n"
        "\"Json\" varchar ,\n"
        "\"UpdatedAt\" bigint );",
        "CREATE TABLE \"PendingOp\" (\n"
        "\"Id\" integer primary key autoincrement not null ,\n"
        "\"Scope\" varchar ,\n"
        "\"Kind\" varchar ,\n"
        "\"Tp\" integer ,\n"
        "\"Prop\" integer ,\n"
        "\"PayloadJson\" varchar ,\n"
        "\"Descr\" varchar ,\n"
        "\"Total\" float ,\n"
        "\"CreatedAt\" bigint ,\n"
        "\"Attempts\" integer ,\n"
        "\"LastError\" varchar );",
        "CREATE TABLE sqlite_sequence(name,seq)",
        "CREATE TABLE \"CountLine\" (\n"
        "\"Id\" integer primary key autoincrement not null ,\n"
        "\"Scope\" varchar ,\n"
        "\"Wid\" integer ,\n"
        "\"Mid\" integer ,\n"
        "\"Num\" varchar ,\n"
        "\"Code\" varchar ,\n"
        "\"Name\" varchar ,\n"
        "\"UnitName\" varchar ,\n"
        "\"Qty\" float ,\n"
        "\"Balance\" float ,\n"
        "\"BalanceAt\" bigint ,\n"
        "\"BalanceLive\" integer ,\n"
        "\"CreatedAt\" bigint ,\n"
        "\"UpdatedAt\" bigint );",
        R"(CREATE INDEX IF NOT EXISTS "PendingOp_Scope" on "PendingOp"("Scope"))",
        R"(CREATE INDEX IF NOT EXISTS "CountLine_Scope" on "CountLine"("Scope"))",
        R"(CREATE INDEX IF NOT EXISTS "CountLine_Wid" on "CountLine"("Wid"))",
    };
    // SQLite keeps a CREATE text without its closing ";" and an index text without "IF NOT EXISTS".
    QStringList stored = expected;
    for (QString &text : stored) {
        if (text.endsWith(';'))
            text.chop(1);
        text.replace("IF NOT EXISTS ", "");
    }
    EXPECT_EQ(masterTexts(db->conn()), stored);
    EXPECT_EQ(LocalDb::createText(LocalDb::tables()[0]), expected[0]);
    EXPECT_EQ(LocalDb::createText(LocalDb::tables()[1]), expected[1]);
    // SQLite adds sqlite_sequence itself along with the first autoincrement table, PendingOp, so
    // it stands third in the list without being one of tables(). That is why table 2 is matched
    // with text 3 and the index texts start at 4.
    EXPECT_EQ(LocalDb::createText(LocalDb::tables()[2]), expected[3]);
    EXPECT_EQ(LocalDb::indexTexts(), expected.mid(4));
    const QList<QPair<QString, qint64>> zero = {{"KvRow", 0}, {"PendingOp", 0}, {"CountLine", 0}};
    EXPECT_EQ(db->counts(), zero);
    EXPECT_EQ(db->integrity(), "ok");
}

TEST_F(LocalDbTest, NewFileIsMadeInOneTransactionAndReopeningStartsNone)
{
    runTask(LocalDb::open(file("a.db3")))->close();
    // One committed change takes the counter of a new file from 0 to 1; separate transactions for
    // the tables and indexes would leave it higher.
    EXPECT_EQ(changeCounter(file("a.db3")), 1);
    runTask(LocalDb::open(file("a.db3")))->close();
    EXPECT_EQ(changeCounter(file("a.db3")), 1);
}

TEST_F(LocalDbTest, DefaultPathIsTheDataFolderFile)
{
    auto db = runTask(LocalDb::open());
    EXPECT_EQ(db->path(), dir.dataFolder() + "/od-offline.db3");
    EXPECT_TRUE(QFile::exists(dir.dataFolder() + "/od-offline.db3"));
}

TEST_F(LocalDbTest, OldSchemaGetsExactlyTheMissingPieces)
{
    {
        SqlConn old(file("old.db3"), SqlConn::Mode::ReadWriteCreate);
        old.exec(R"(CREATE TABLE "KvRow" ("Key" varchar primary key not null, "Json" varchar, "UpdatedAt" bigint))");
        // LastError is absent here and Extra is not in the schema. ALTER TABLE adds at the end, so
        // these 11 columns become 12, with LastError after Extra.
        old.exec(R"(CREATE TABLE "PendingOp" ("Id" integer primary key autoincrement not null, "Scope" varchar,
                 "Kind" varchar, "Tp" integer, "Prop" integer, "PayloadJson" varchar, "Descr" varchar,
                 "Total" float, "CreatedAt" bigint, "Attempts" integer, "Extra" text))");
        old.exec(R"(INSERT INTO "PendingOp" ("Scope","Kind","Extra") VALUES ('s','invoice','kept'))");
        // Index names are unique in the whole database, so this one takes the name although it
        // belongs to another table. IF NOT EXISTS then leaves it as it is.
        old.exec(R"(CREATE INDEX "CountLine_Wid" on "KvRow"("Json"))");
    }
    auto db = runTask(LocalDb::open(file("old.db3")));
    EXPECT_EQ(columnsOf(db->conn(), "PendingOp"),
              QStringList({"Id", "Scope", "Kind", "Tp", "Prop", "PayloadJson", "Descr", "Total", "CreatedAt",
                           "Attempts", "Extra", "LastError"}));
    EXPECT_EQ(columnsOf(db->conn(), "CountLine").size(), 14);
    const QStringList texts = masterTexts(db->conn());
    EXPECT_TRUE(texts.contains(R"(CREATE INDEX "CountLine_Wid" on "KvRow"("Json"))")) << "an index of that name is kept";
    EXPECT_TRUE(texts.contains(R"(CREATE INDEX "PendingOp_Scope" on "PendingOp"("Scope"))"));
    SqlStmt row = db->conn().prepare(R"(SELECT "Extra", "LastError" FROM "PendingOp")");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text("Extra"), "kept");
    EXPECT_TRUE(row.isNull("LastError"));
}

TEST_F(LocalDbTest, FailedUpkeepRollsBackAndRaises)
{
    {
        SqlConn old(file("bad.db3"), SqlConn::Mode::ReadWriteCreate);
        old.exec(R"(CREATE TABLE "KvRow" ("Key" varchar primary key not null))");
        // A view of that name makes the later CREATE TABLE fail after the ALTERs ran.
        old.exec(R"(CREATE VIEW "CountLine" AS SELECT 1 AS x WHERE 0)");
    }
    // The upkeep has to be one transaction: KvRow must lose the columns added before the failure,
    // and PendingOp must not stay behind.
    EXPECT_THROW(runTask(LocalDb::open(file("bad.db3"))), SqliteError);
    SqlConn check(file("bad.db3"), SqlConn::Mode::ReadOnly);
    EXPECT_EQ(columnsOf(check, "KvRow"), QStringList({"Key"}));
    EXPECT_TRUE(columnsOf(check, "PendingOp").isEmpty());
}

TEST_F(LocalDbTest, AFileThatIsNotADatabaseIsRefused)
{
    QFile f(file("junk.db3"));
    f.open(QIODevice::WriteOnly);
    // The file has to hold something, since SQLite takes an empty one as a new database. SQLite
    // does not read the header on opening, so the refusal comes with the first statement that
    // touches the file.
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(runTask(LocalDb::open(file("junk.db3"))), SqliteError);
}

// Ticks carry the wall-clock fields, so the zone of the device must not show in them.
TEST(TicksTest, KnownInstantsAndRoundTripInEveryZone)
{
    const QByteArray previous = qgetenv("TZ");
    for (const char *zone : {"UTC", "Asia/Riyadh", "America/New_York", "Europe/Paris"}) {
        qputenv("TZ", zone);
        tzset();
        const QDateTime epochLocal(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
        EXPECT_EQ(Ticks::fromLocal(epochLocal), 621355968000000000LL) << zone;
        EXPECT_EQ(Ticks::toLocal(621355968000000000LL), epochLocal) << zone;
        EXPECT_EQ(Ticks::fromLocal(Ticks::zero()), 0) << zone;
        EXPECT_EQ(Ticks::toLocal(0), Ticks::zero()) << zone;
        const QDateTime summer(QDate(2026, 7, 14), QTime(9, 30, 15, 123), Qt::LocalTime);
        // One tick is 100 nanoseconds, 10,000 to the millisecond. This time lies 20,648 days and
        // 34,215.123 seconds after the 1970 value above, so 17,840,214,151,230,000 ticks are
        // added, with no zone offset in the sum.
        EXPECT_EQ(Ticks::fromLocal(summer), 639196182151230000LL) << zone;
        EXPECT_EQ(Ticks::toLocal(Ticks::fromLocal(summer)), summer) << zone;
        EXPECT_EQ(Ticks::toLocal(639196182151239999LL), summer) << zone << ": below a millisecond is dropped";
        // In Riyadh this is 06:30:15 UTC, yet the result must still count from 09:30:15, so the
        // time has to be turned to local fields first.
        EXPECT_EQ(Ticks::fromLocal(summer.toUTC()), 639196182151230000LL) << zone << ": any form of the same instant";
    }
    // TZ belongs to the whole process, so it is put back for tests that run later. The checks
    // above are EXPECT, not ASSERT, so a failed one does not skip this.
    if (previous.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}
