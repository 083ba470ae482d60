/*
 * Exercises MauiImport::run() from start to finish: a test lays out an earlier app folder, runs
 * the import and then checks the report, the stored settings, the sign-in and the queue. Settings
 * must be initialised before each run, and restart() imitates the next program start on the same
 * files. The thread through the tests is when the done marker is written: it appears only after a
 * run without error and makes later runs do nothing, while a failed run leaves it out so that the
 * next start can finish the work.
 */
#include "EarlierApp.h"

#include "data/Creds.h"
#include "data/DataRepair.h"
#include "data/LocalDb.h"
#include "data/LocalStore.h"
#include "core/PrefStore.h"
#include "data/Settings.h"
#include "data/SqlConn.h"
#include "migrate/MauiImport.h"
#include "net/Json.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test_support::EarlierApp;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

// The quotes in the password and the Arabic company name make the round trip depend on correct
// JSON escaping and UTF-8.
const SavedCred sample{"acme-trading", "شركة أكمي", "rep.ahmed", "p@ss \"w0rd\"", "K-778"};

// Settings sit in the object under the empty key; the import leaves the "other" object alone.
// Numbers and booleans appear both as strings and as plain JSON values, so the first test covers
// both spellings.
const QByteArray earlierPrefs = R"({"": {
    "ApiBaseUrl": "https://erp.acme.example/",
    "ConnMode": "local",
    "EscPrinterWidth": "576",
    "EscPrinterCut": "True",
    "OfflineAutoSync": false,
    "od-cred": "sealed-elsewhere",
    "EscPrinterCopies": 2
  }, "other": {"ignored": 1}})";

class MauiImportTest : public ::testing::Test {
protected:
    // The fixture's members are constructed before SetUp runs, so the temporary data folder is
    // already in place when the settings load.
    void SetUp() override { runTask(Settings::init()); }

    // A new process: every service forgets its state, the files stay.
    void restart()
    {
        TempDataDir::resetServices();
        runTask(Settings::init());
    }

    ImportReport run() { return runTask(MauiImport::run()); }
    QString ownDbPath() const { return dir.dataFolder() + "/" + LocalDb::fileName; }
    qint64 pendingCount() { return runTask(LocalStore::pendingCount("acme:rep")); }

    // Must stay above the next member: members are initialised in the order of declaration, and
    // earlier takes its path from dir.root().
    TempDataDir dir;
    EarlierApp earlier{dir.root()};
};

// Returns a copy, so the result does not depend on the store's pointer staying valid. An empty
// optional means the key is absent, which differs from a key that holds an empty string.
std::optional<PrefValue> pref(const QString &key)
{
    const PrefValue *v = PrefStore::find(key);
    return v ? std::optional<PrefValue>(*v) : std::nullopt;
}

// Compares only the start of a note, because notes such as "database copied from ..." go on with a
// path that differs in each run.
bool noted(const ImportReport &report, const QString &start)
{
    for (const QString &note : report.notes) {
        if (note.startsWith(start))
            return true;
    }
    return false;
}

}

TEST_F(MauiImportTest, TakesOverSettingsSignInAndQueueOnceAndLeavesTheEarlierFilesAlone)
{
    earlier.writePrefs(earlierPrefs);
    earlier.writeCred(sample);
    earlier.writeOldDatabase();
    // Taken after the last write and before the import, so any difference later comes from the
    // import.
    const auto before = earlier.snapshot();

    const ImportReport report = run();
    EXPECT_EQ(report.error, std::nullopt);
    EXPECT_FALSE(report.alreadyDone);
    EXPECT_EQ(report.source, "windows");
    // The names come in the order of the file. The object has seven entries but only six are
    // listed: od-cred is left out because the sign-in does not travel as a setting.
    EXPECT_EQ(report.prefs, QStringList({"ApiBaseUrl", "ConnMode", "EscPrinterWidth", "EscPrinterCut",
                                         "OfflineAutoSync", "EscPrinterCopies"}));
    EXPECT_EQ(report.cred, "imported");
    EXPECT_EQ(report.credUser, "acme-trading:rep.ahmed");
    EXPECT_EQ(report.integrity, "ok");
    EXPECT_EQ(ImportReport::countsText(report.counts), "{KvRow: 1, PendingOp: 2, CountLine: 1}");
    EXPECT_TRUE(noted(report, "database copied from " + earlier.dbPath()));

    // The file held the string "576" here and the plain number 2 for the copies; both end up as
    // integers.
    EXPECT_EQ(pref("EscPrinterWidth"), PrefValue(qint64(576)));
    EXPECT_EQ(pref("EscPrinterCopies"), PrefValue(qint64(2)));
    EXPECT_EQ(pref("EscPrinterCut"), PrefValue(true));
    EXPECT_EQ(pref("OfflineAutoSync"), PrefValue(false));
    EXPECT_EQ(pref("ConnMode"), PrefValue(QString("local")));
    EXPECT_EQ(pref("od-cred"), std::nullopt);
    EXPECT_EQ(pref("ignored"), std::nullopt);
    EXPECT_EQ(Settings::str(DataRepair::refillKey), "maui");

    // The marker is the report as JSON, stored as a setting. Its key order is checked too, and it
    // leaves out credUser, error and alreadyDone.
    const JsonValue marker = Json::parse(Settings::str(MauiImport::doneKey).toUtf8());
    QStringList keys;
    for (const auto &member : *marker.object())
        keys << member.first;
    EXPECT_EQ(keys, QStringList({"source", "prefs", "cred", "integrity", "counts", "notes", "at"}));
    // The marker keeps the number of settings, 6, and not their names.
    EXPECT_EQ(marker.object()->value(u"prefs"), JsonValue(6));

    EXPECT_EQ(runTask(Creds::load()), sample);
    const QList<PendingOp> ops = runTask(LocalStore::pending("acme:rep"));
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].kind, "invoice");
    EXPECT_EQ(ops[0].payloadJson, R"({"GetTotalNet":115.5})");
    EXPECT_EQ(ops[0].total, 115.5);
    EXPECT_EQ(ops[1].tp, 7);
    // The old table has no columns for attempts or the last error, so imported operations must
    // start with 0 attempts and no error.
    EXPECT_EQ(ops[1].attempts, 0);
    EXPECT_EQ(ops[1].lastError, std::nullopt);
    const QList<CountLine> lines = runTask(LocalStore::countLines("acme:rep", 3));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].qty, 12.5);
    // The work file beside the own database must be gone once the import has finished.
    EXPECT_FALSE(QFile::exists(ownDbPath() + ".import"));

    EXPECT_EQ(earlier.snapshot(), before) << "the earlier app's files were changed";

    // The earlier app's file changes after the import: nothing is read again.
    earlier.writePrefs(R"({"": {"EscPrinterWidth": "80"}})");
    restart();
    const ImportReport second = run();
    EXPECT_TRUE(second.alreadyDone);
    EXPECT_EQ(second.error, std::nullopt);
    // Still 576 and not the 80 now in the file: the marker from the first run stopped the second
    // before it read anything.
    EXPECT_EQ(Settings::integer("EscPrinterWidth"), 576);
    EXPECT_EQ(pendingCount(), 2);
}

// Each name is added as an extra column to the old queue table, and the import must still bring
// over both operations. The names reach the import as data from the file, so any SQL it builds
// from them has to quote them.
TEST(MauiImportColumns, ColumnsOfTheEarlierFileMayHoldQuotesInTheirNames)
{
    // Names the earlier file chose: a quote inside a name, and one shaped to end the
    // statement early and read another table.
    for (const QString &name : {QStringLiteral("Note\"x"), QStringLiteral("x\" FROM \"KvRow\" --"), QStringLiteral("\"")}) {
        TempDataDir dir;
        runTask(Settings::init());
        const EarlierApp earlier(dir.root());
        earlier.writeOldDatabase();
        {
            // The inner block closes this connection before the import opens the file.
            SqlConn conn(earlier.dbPath(), SqlConn::Mode::ReadWriteCreate);
            // Inside a quoted SQL name a double quote is written twice: Note"x becomes "Note""x".
            conn.exec("ALTER TABLE \"PendingOp\" ADD COLUMN \"" + QString(name).replace("\"", "\"\"") + "\" varchar");
            // The changed text shows later that the row was read from the altered table with its
            // values in the right columns.
            conn.exec(R"(UPDATE "PendingOp" SET "Descr" = 'edited' WHERE "Id" = 2)");
        }
        const ImportReport report = runTask(MauiImport::run());
        EXPECT_EQ(report.error, std::nullopt) << name.toStdString();
        const QList<PendingOp> ops = runTask(LocalStore::pending("acme:rep"));
        ASSERT_EQ(ops.size(), 2) << name.toStdString();
        EXPECT_EQ(ops[1].descr, "edited") << name.toStdString();
    }
}

TEST_F(MauiImportTest, SettingValuesTakeTheKindOfTheirKey)
{
    // The json member is raw JSON placed after the key, and an empty expected value means the key
    // must be gone. Integer keys accept 576, "576" and " 576 " but drop "abc" and 576.5. Boolean
    // keys are never dropped here: "True" and "TRUE" give true, while "yes" and 1 give false.
    // Unknown keys keep their value as text, so 12 becomes "12" and an array becomes its JSON.
    const struct {
        const char *key;
        const char *json;
        std::optional<PrefValue> expected;
    } cases[] = {
        {"EscPrinterWidth", "576", PrefValue(qint64(576))},
        {"EscPrinterWidth", "\"576\"", PrefValue(qint64(576))},
        {"EscPrinterWidth", "\" 576 \"", PrefValue(qint64(576))},
        {"EscPrinterWidth", "\"abc\"", std::nullopt},
        {"EscPrinterWidth", "576.5", std::nullopt},
        {"PosViewMode", "null", std::nullopt},
        {"EscPrinterCut", "\"True\"", PrefValue(true)},
        {"EscPrinterCut", "true", PrefValue(true)},
        {"EscPrinterCut", "\"yes\"", PrefValue(false)},
        {"EscPrinterCut", "1", PrefValue(false)},
        {"scan.zebraProfile.v1", "\"TRUE\"", PrefValue(true)},
        {"LocalServerUrl", "\"http://10.0.0.5/erp\"", PrefValue(QString("http://10.0.0.5/erp"))},
        {"WinSheetPrinter", "null", PrefValue(QString())},
        {"SomethingElse", "12", PrefValue(QString("12"))},
        {"SomethingElse", "true", PrefValue(QString("true"))},
        {"SomethingElse", R"([1,"a"])", PrefValue(QString(R"([1,"a"])"))},
    };
    for (const auto &c : cases) {
        // Each case needs a data folder of its own, since the done marker of the case before would
        // end the run early.
        TempDataDir fresh;
        runTask(Settings::init());
        EarlierApp app(fresh.root());
        // A value that does not read removes what the key held before.
        Settings::put(c.key, QString("before"));
        app.writePrefs(QByteArray(R"({"": {")") + c.key + "\": " + c.json + "}}");
        const ImportReport report = run();
        EXPECT_EQ(report.error, std::nullopt) << c.key << " " << c.json;
        // The key is reported even when its value could not be read and the setting was removed.
        EXPECT_EQ(report.prefs, QStringList{c.key}) << c.json;
        EXPECT_EQ(pref(c.key), c.expected) << c.key << " " << c.json;
    }
}

TEST_F(MauiImportTest, SettingsFileShapes)
{
    // A file fails when it is not JSON, when its root is not an object or when the empty key holds
    // something other than an object or null. A null, missing or empty settings object is a valid
    // file with nothing to take over.
    const struct {
        const char *json;
        bool fails;
    } cases[] = {
        {"not json", true},
        {"[1, 2]", true},
        {R"({"": 5})", true},
        {R"({"": ["ConnMode"]})", true},
        {R"({"": null})", false},
        {R"({"ConnMode": "local"})", false},
        {R"({"": {}})", false},
    };
    for (const auto &c : cases) {
        TempDataDir fresh;
        runTask(Settings::init());
        EarlierApp(fresh.root()).writePrefs(c.json);
        const ImportReport report = run();
        EXPECT_EQ(report.error.has_value(), c.fails) << c.json;
        EXPECT_TRUE(report.prefs.isEmpty()) << c.json;
        // The marker and an error exclude each other: a file that fails leaves no marker, so the
        // next start tries again.
        EXPECT_EQ(Settings::contains(MauiImport::doneKey), !c.fails) << c.json;
        // Also covers the case with ConnMode at the root of the file: outside the object under the
        // empty key it is not a setting.
        EXPECT_FALSE(Settings::contains("ConnMode")) << c.json;
    }
}

TEST_F(MauiImportTest, FailedSettingsDoNotHoldBackTheQueueAndTheNextStartFinishes)
{
    // The JSON breaks off in the middle, so the settings step fails while the sign-in and the
    // database remain readable.
    earlier.writePrefs("{\"\": {\"ConnMode\": ");
    earlier.writeCred(sample);
    earlier.writeOldDatabase();

    const ImportReport first = run();
    ASSERT_TRUE(first.error.has_value());
    // The database is already in place, yet one failed step is enough to hold back the overall
    // marker.
    EXPECT_FALSE(Settings::contains(MauiImport::doneKey));
    EXPECT_FALSE(Settings::contains(DataRepair::refillKey));
    EXPECT_EQ(pendingCount(), 2) << "the earlier queue waits for the settings";

    // The user works on before the next start.
    PendingOp op;
    op.scope = "acme:rep";
    op.kind = "invoice";
    op.tp = 22;
    runTask(LocalStore::enqueue(op));
    // The settings file is now complete, so the second start can finish the step that failed.
    earlier.writePrefs(R"({"": {"ConnMode": "local"}})");
    restart();

    const ImportReport second = run();
    EXPECT_EQ(second.error, std::nullopt);
    EXPECT_EQ(second.prefs, QStringList{"ConnMode"});
    // The sign-in is reported as imported in this run too, although the database is not copied
    // again.
    EXPECT_EQ(second.cred, "imported");
    EXPECT_FALSE(noted(second, "database copied"));
    // Two operations from the first run plus the one queued since make 3. A second copy would have
    // dropped the user's own operation and given 2.
    EXPECT_EQ(pendingCount(), 3) << "the second start replaced the queue";
    EXPECT_TRUE(Settings::contains(MauiImport::doneKey));

    restart();
    EXPECT_TRUE(run().alreadyDone);
}

// A start that failed before the import left a database that only holds
// cache rows; one that holds the user's own work is never replaced.
TEST_F(MauiImportTest, OwnDatabaseIsReplacedOnlyWhileItHoldsNoWork)
{
    // Only operations and count lines count as work. When either exists the earlier database is
    // not copied at all; its rows are not merged in.
    const struct {
        const char *what;
        bool ownOp;
        bool ownLine;
        bool copied;
    } cases[] = {
        {"cache rows only", false, false, true},
        {"a pending operation", true, false, false},
        {"a count line", false, true, false},
    };
    for (const auto &c : cases) {
        TempDataDir fresh;
        runTask(Settings::init());
        EarlierApp app(fresh.root());
        app.writePrefs(R"({"": {"ConnMode": "local"}})");
        app.writeOldDatabase();
        // A cache row goes into the own database in every case, so even the case that expects a
        // copy starts with a database in use.
        runTask(LocalStore::set("acme:rep:login-snapshot", JsonValue("mine")));
        if (c.ownOp) {
            PendingOp op;
            op.scope = "acme:rep";
            op.kind = "visit";
            runTask(LocalStore::enqueue(op));
        }
        if (c.ownLine) {
            CountLine line;
            line.scope = "acme:rep";
            line.wid = 9;
            runTask(LocalStore::saveCountLine(line));
        }

        const ImportReport report = run();
        EXPECT_EQ(report.error, std::nullopt) << c.what;
        EXPECT_EQ(report.prefs, QStringList{"ConnMode"}) << c.what;
        EXPECT_EQ(noted(report, "database copied"), c.copied) << c.what;
        // Makes the store forget its state, so the checks below read what is really in the
        // database file.
        TempDataDir::resetServices();
        const QList<PendingOp> ops = runTask(LocalStore::pending("acme:rep"));
        // A copy brings the 2 earlier operations. Otherwise only the user's own remain: 1 in the
        // operation case and 0 in the count line case.
        EXPECT_EQ(ops.size(), c.copied ? 2 : int(c.ownOp)) << c.what;
        // The earlier file's line has Wid 3, so a hit under Wid 9 can only be the user's own.
        EXPECT_EQ(runTask(LocalStore::countLines("acme:rep", 9)).size(), int(c.ownLine)) << c.what;
    }
}

TEST_F(MauiImportTest, SignInTheEarlierAppSealed)
{
    // A case with a cred is sealed by writeCred(); the others write raw bytes to the same path.
    // Bytes that do not open give "unreadable", while a sign-in that opens but lacks its company
    // or its user gives "none".
    const struct {
        const char *what;
        std::optional<SavedCred> cred;
        QByteArray raw;
        const char *status;
    } cases[] = {
        {"sealed here", sample, {}, "imported"},
        // Protected by DPAPI on a Windows machine: it does not open here.
        {"sealed on Windows", std::nullopt, QByteArray::fromHex("01000000d08c9ddf0115d1118c7a00c04fc297eb0100"), "unreadable"},
        {"damaged", std::nullopt, "garbage", "unreadable"},
        {"no company", SavedCred{"", "", "rep.ahmed", "x", ""}, {}, "none"},
        {"no user", SavedCred{"acme", "", "", "x", ""}, {}, "none"},
    };
    for (const auto &c : cases) {
        TempDataDir fresh;
        runTask(Settings::init());
        EarlierApp app(fresh.root());
        if (c.cred)
            app.writeCred(*c.cred);
        else
            app.writeFile(app.credPath(), c.raw);
        const ImportReport report = run();
        EXPECT_EQ(report.error, std::nullopt) << c.what;
        EXPECT_EQ(report.cred, c.status) << c.what;
        EXPECT_EQ(report.credUser.has_value(), QString(c.status) == "imported") << c.what;
        // The own sign-in file must appear only for an imported sign-in, so a rejected one leaves
        // nothing behind to load.
        EXPECT_EQ(QFile::exists(Creds::filePath()), QString(c.status) == "imported") << c.what;
        // A sign-in that cannot be used is not an error. The import still completes and later
        // starts do not try it again.
        EXPECT_TRUE(Settings::contains(MauiImport::doneKey)) << c.what;
    }
}

TEST_F(MauiImportTest, NoEarlierAppIsAFreshInstall)
{
    // The fixture's EarlierApp has already created the folder, so it has to go before the run can
    // count as a fresh install.
    QDir(earlier.root()).removeRecursively();
    const ImportReport report = run();
    EXPECT_EQ(report.source, "none");
    EXPECT_EQ(report.notes, QStringList{"fresh install: no MAUI twin at " + earlier.root()});
    EXPECT_EQ(report.error, std::nullopt);
    EXPECT_EQ(report.integrity, "ok");
    // A fresh install is marked done as well, so later starts skip the search for an earlier app.
    EXPECT_TRUE(Settings::contains(MauiImport::doneKey));
    EXPECT_FALSE(Settings::contains(DataRepair::refillKey));
}

// Without an absolute LOCALAPPDATA the folder would be looked for relative to
// wherever the program was started, and its server address taken.
TEST_F(MauiImportTest, NoPerUserRootMeansNoImport)
{
    QTemporaryDir home;
    QTemporaryDir cwd;
    // The working folder and the environment belong to the whole process, so the old values are
    // kept to be put back after the run.
    const QString oldCwd = QDir::currentPath();
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QDir::setCurrent(cwd.path());
    EarlierApp stray(cwd.path() + "/rel");
    stray.writePrefs(R"({"": {"ApiBaseUrl": "https://attacker.example/"}})");
    // Relative to the current folder, "rel" leads exactly to the stray app written above. An
    // import that accepted a relative root would find it and take its ApiBaseUrl.
    qputenv("LOCALAPPDATA", "rel");
    restart();

    const ImportReport report = run();
    // Put back before the checks, so a failed one cannot leave later tests in a temporary folder
    // that is about to be deleted.
    QDir::setCurrent(oldCwd);
    qputenv("XDG_DATA_HOME", oldXdg);
    EXPECT_EQ(report.source, "none");
    EXPECT_EQ(report.error, std::nullopt);
    EXPECT_FALSE(Settings::contains("ApiBaseUrl"));
    EXPECT_FALSE(Settings::contains(DataRepair::refillKey));
}

TEST_F(MauiImportTest, DatabaseThatCannotBeCopiedIsTriedAgain)
{
    earlier.writePrefs(R"({"": {"ConnMode": "local"}})");
    // 4096 bytes of x carry no SQLite header, so the file exists but cannot be opened as a
    // database.
    earlier.writeFile(earlier.dbPath(), QByteArray(4096, 'x'));

    const ImportReport first = run();
    ASSERT_TRUE(first.error.has_value());
    EXPECT_EQ(first.prefs, QStringList{"ConnMode"}) << "the settings step does not wait for the database";
    EXPECT_FALSE(Settings::contains(MauiImport::doneKey));
    // The database step has its own marker. It must be missing as well, or the next start would
    // skip the copy.
    EXPECT_FALSE(Settings::contains(MauiImport::databaseDoneKey));

    // writeOldDatabase() opens whatever is at that path, so the unreadable file has to be removed
    // first.
    QFile::remove(earlier.dbPath());
    earlier.writeOldDatabase();
    restart();
    const ImportReport second = run();
    EXPECT_EQ(second.error, std::nullopt);
    EXPECT_TRUE(noted(second, "database copied"));
    EXPECT_EQ(pendingCount(), 2);
}

// The earlier app still running, its last documents only in the write-ahead
// log: the backup carries them, a copy of the main file alone would not.
TEST_F(MauiImportTest, CopyCarriesWhatSitsInTheWriteAheadLog)
{
    earlier.writeOldDatabase();
    // This connection stays open during the import. Closing the last connection would move the log
    // into the main file and delete it, and the test would no longer cover the log.
    SqlConn writer(earlier.dbPath(), SqlConn::Mode::ReadWriteCreate);
    writer.exec("PRAGMA journal_mode = WAL");
    // Turns off automatic checkpoints, so the new row stays in the log until the import reads it.
    writer.exec("PRAGMA wal_autocheckpoint = 0");
    writer.exec(R"(INSERT INTO "PendingOp" ("Scope", "Kind", "Tp") VALUES ('acme:rep', 'order', 37))");
    ASSERT_TRUE(QFile::exists(earlier.dbPath() + "-wal"));
    const auto before = earlier.snapshot();

    const ImportReport report = run();
    EXPECT_EQ(report.error, std::nullopt);
    // Three operations: the 2 written at setup and the one that exists only in the log.
    EXPECT_EQ(ImportReport::countsText(report.counts), "{KvRow: 1, PendingOp: 3, CountLine: 1}");
    const auto after = earlier.snapshot();
    // Only the main file and the log are compared. The shared-memory file beside them is an index
    // that readers may update too.
    EXPECT_EQ(after.value("Data/od-offline.db3"), before.value("Data/od-offline.db3"));
    EXPECT_EQ(after.value("Data/od-offline.db3-wal"), before.value("Data/od-offline.db3-wal"));
}

// The earlier app crashed in the middle of a write: its file holds pages of an unfinished
// transaction and the journal that undoes them. The import carries the last finished state.
TEST_F(MauiImportTest, CopyRollsBackWhatACrashLeftHalfWritten)
{
    earlier.writeOldDatabase();
    const QString crashed = dir.root() + "/crashed.db3";
    {
        SqlConn writer(earlier.dbPath(), SqlConn::Mode::ReadWriteCreate);
        // In this mode SQLite saves the old pages in a -journal file before it overwrites them,
        // and deletes that file when the transaction ends.
        writer.exec("PRAGMA journal_mode = DELETE");
        // With room for a single page SQLite has to write changed pages to the file before the
        // commit, which is the half-written state the test needs.
        writer.exec("PRAGMA cache_size = 1");
        writer.exec("BEGIN");
        // 200 rows of 4000 characters are about 800 KB, far more than the cache holds.
        for (int i = 0; i < 200; ++i)
            writer.exec(R"(INSERT INTO "PendingOp" ("Scope", "Kind", "PayloadJson") VALUES ('acme:rep', 'half', )"
                        "printf('%.4000c', 'x'))");
        ASSERT_TRUE(QFile::exists(earlier.dbPath() + "-journal"));
        // The files as a crash at this moment leaves them.
        ASSERT_TRUE(QFile::copy(earlier.dbPath(), crashed));
        ASSERT_TRUE(QFile::copy(earlier.dbPath() + "-journal", crashed + "-journal"));
        // The copies are made, so the writer can end its transaction. This also removes the
        // original journal and frees its name for the copy.
        writer.exec("ROLLBACK");
    }
    QFile::remove(earlier.dbPath());
    ASSERT_TRUE(QFile::rename(crashed, earlier.dbPath()));
    // SQLite looks for a journal under the database's own name plus -journal, so the two files
    // must be renamed as a pair for the rollback to happen.
    ASSERT_TRUE(QFile::rename(crashed + "-journal", earlier.dbPath() + "-journal"));
    const auto before = earlier.snapshot();

    const ImportReport report = run();
    EXPECT_EQ(report.error, std::nullopt);
    // Two operations and not 202: none of the unfinished rows may come through.
    EXPECT_EQ(ImportReport::countsText(report.counts), "{KvRow: 1, PendingOp: 2, CountLine: 1}");
    const QList<PendingOp> ops = runTask(LocalStore::pending("acme:rep"));
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].kind, "invoice");
    // Opening such a database normally rolls it back in place and deletes the journal. Equal
    // snapshots show that the recovery happened outside the earlier folder.
    EXPECT_EQ(earlier.snapshot(), before) << "the earlier app's files were changed";
    const QStringList left = QDir(dir.dataFolder()).entryList(QDir::Files);
    // Neither kind of work file, .import or .source, may remain in the data folder.
    EXPECT_EQ(left.filter(".import").size() + left.filter(".source").size(), 0) << left.join(", ").toStdString();
}

TEST(ImportReportText, MarkerAndFullText)
{
    ImportReport report;
    report.source = "windows";
    report.prefs = {"ConnMode", "AppLang"};
    report.cred = "imported";
    report.credUser = "acme:rep";
    report.integrity = "ok";
    report.counts = {{"KvRow", 4}, {"PendingOp", 1}, {"CountLine", 0}};
    report.notes = {"database copied from C:\\x"};
    const QString text = report.toString();
    // The text is checked from both ends because the "at" value between them changes with each
    // run. The two names in prefs appear as the number 2, and the single backslash of the note is
    // doubled by JSON.
    const QString expectedStart = "{\n"
                                  "  \"source\": \"windows\",\n"
                                  "  \"prefs\": 2,\n"
                                  "  \"cred\": \"imported\",\n"
                                  "  \"integrity\": \"ok\",\n"
                                  "  \"counts\": {\n"
                                  "    \"KvRow\": 4,\n"
                                  "    \"PendingOp\": 1,\n"
                                  "    \"CountLine\": 0\n"
                                  "  },\n"
                                  "  \"notes\": [\n"
                                  "    \"database copied from C:\\\\x\"\n"
                                  "  ],\n"
                                  "  \"at\": \"";
    EXPECT_TRUE(text.startsWith(expectedStart)) << text.toStdString();
    // These three fields follow "at" in the full text only; the stored marker does without them.
    EXPECT_TRUE(text.endsWith("\",\n  \"alreadyDone\": false,\n  \"credUser\": \"acme:rep\",\n  \"error\": null\n}"))
        << text.toStdString();
    // A report that nothing has filled in still has every marker field: integrity is null, and
    // counts and notes are empty but present.
    EXPECT_TRUE(QString::fromUtf8(Json::encode(ImportReport().toJson()))
                    .startsWith(R"({"source":"none","prefs":0,"cred":"none","integrity":null,"counts":{},"notes":[],"at":")"));
}
