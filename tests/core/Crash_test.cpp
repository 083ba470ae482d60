/*
 * Checks how errors are described, written to the crash log and the net log, shown through the
 * notice hook and read back from the end of the file. CrashTest creates the data folder first and
 * fixes the clock, so whole entries can be compared with their stamps. Coroutines that wait on a
 * Pinger stand for background work: the test decides when they go on, and so can look at the logs
 * before and after a failure. Both logs are read afresh for each check through small helpers.
 */
#include "core/AppPaths.h"
#include "core/Crash.h"
#include "core/Errors.h"
#include "core/NextSignal.h"
#include "core/Pinger.h"
#include "net/NetLog.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using test_support::FakeClock;
using test_support::TempDataDir;
using test_support::waitUntil;

namespace {

struct NetEntry {
    QString path;
    QString error;
};

template <typename E>
std::exception_ptr errorOf(const E &e)
{
    return std::make_exception_ptr(e);
}

// A missing file reads as empty, so the text checks also work before the first entry is written.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reduces the net log to path and error text and checks on the way that each entry is marked as a
// failure. A missing error becomes an empty string.
std::vector<NetEntry> netEntries()
{
    std::vector<NetEntry> entries;
    for (const NetLogEntry &e : NetLog::snapshot()) {
        EXPECT_TRUE(e.fail);
        entries.push_back({e.path, e.err.value_or(QString())});
    }
    return entries;
}

class CrashTest : public ::testing::Test {
protected:
    // Crash has a file to write to only once the data folder is known; CrashBeforeDataFolder
    // covers the case without this call.
    void SetUp() override
    {
        AppPaths::dataSync();
    }

    QString logText() const { return QString::fromUtf8(readAll(Crash::filePath())); }

    TempDataDir dir;
    // Fixed, so the first stamp in each test is 2024-03-07 09:05:00.
    FakeClock clock{QDateTime(QDate(2024, 3, 7), QTime(9, 5, 0))};
};

// Waits on the pinger `times` times, then fails: the work outlives the call
// that started it and fails only after several awaits.
QCoro::Task<int> failAfterPings(Pinger *pinger, int times)
{
    for (int i = 0; i < times; ++i)
        co_await NextSignal(pinger, &Pinger::pinged);
    throw StateError("gave up after " + QString::number(times) + " pings");
}

QCoro::Task<> finishAfterPing(Pinger *pinger, bool *finished)
{
    co_await NextSignal(pinger, &Pinger::pinged);
    *finished = true;
}

// Signal awaits resume from the event loop.
void deliver(Pinger &pinger)
{
    // One turn of the event loop per ping lets the coroutine reach its next await. Pings sent back
    // to back could arrive while nothing is waiting for them.
    pinger.ping();
    QCoreApplication::processEvents();
}

QCoro::Task<> failAtOnce()
{
    throw 42;
    // Never reached, but it makes the function a coroutine: the throw ends up in the task instead
    // of leaving the call itself.
    co_return;
}

}

TEST(CrashDescribe, TypeNameTextTrimmedAndCut)
{
    TempDataDir dir;
    // The edge cases: no error gives "?", outer blanks go, an empty text leaves the type and colon
    // without a trailing space, and a thrown int has a type but no text.
    const struct {
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {nullptr, "?"},
        {errorOf(StateError("no session")), "StateError: no session"},
        {errorOf(std::runtime_error("  padded \n")), "std::runtime_error: padded"},
        {errorOf(ArgumentError("")), "ArgumentError:"},
        {std::make_exception_ptr(7), "int:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Crash::describe(c.error), c.expected);

    const QString longText(2000, 'x');
    const QString described = Crash::describe(errorOf(StateError(longText)));
    // The limit covers the type name too: "StateError: " takes 12 characters, which leaves 588 of
    // the 2000.
    EXPECT_EQ(described.size(), 600);
    EXPECT_TRUE(described.startsWith("StateError: xxx"));
}

TEST(CrashDescribe, ScrubsBeforeCutting)
{
    TempDataDir dir;
    EXPECT_EQ(Crash::describe(errorOf(StateError("fetch http://10.0.0.7:81/x failed"))),
              "StateError: fetch ••• failed");
}

TEST_F(CrashTest, EntriesAreAppendedWithStampLabelTextAndStack)
{
    Crash::log(errorOf(StateError("import broke")), "MauiImport");
    // Moves the second stamp from 09:05:00 to 09:06:05.
    clock.advance(std::chrono::seconds(65));
    Crash::log(errorOf(std::runtime_error("start failed")), "Start", "#0 main\n#1 start");

    // An entry is the stamped text, a newline, the stack and two more newlines. Without a stack,
    // its place stays empty and three newlines follow the text.
    EXPECT_EQ(logText(), "[2024-03-07 09:05:00] MauiImport: import broke\n\n\n"
                         "[2024-03-07 09:06:05] Start: start failed\n#0 main\n#1 start\n\n");
    const auto permissions = QFileInfo(Crash::filePath()).permissions();
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    const auto net = netEntries();
    ASSERT_EQ(net.size(), 2u);
    EXPECT_EQ(net[0].path, "crash/MauiImport");
    EXPECT_EQ(net[0].error, "StateError: import broke");
    EXPECT_EQ(net[1].path, "crash/Start");
    EXPECT_EQ(net[1].error, "std::runtime_error: start failed");
}

TEST_F(CrashTest, FileHasTheWholeScrubbedTextAndTheStackGetsTheLighterScrub)
{
    // Longer than the 600 characters a description may have, so the uncut file text and the cut
    // net log entry can be told apart.
    const QString longText = "at https://shop.example/api " + QString(2000, 'y');
    Crash::log(errorOf(StateError(longText)), "scan", "#0 get uri=https://x");

    const QString text = logText();
    EXPECT_TRUE(text.startsWith("[2024-03-07 09:05:00] scan: at ••• yyy"));
    EXPECT_FALSE(text.contains("shop.example"));
    EXPECT_FALSE(text.contains("StateError")) << "the file holds the error's own text, not its type";
    EXPECT_TRUE(text.contains(QString(2000, 'y') + "\n#0 get uri = •••\n\n")) << "the file text is not cut";
    EXPECT_EQ(netEntries().at(0).error.size(), 600);
}

TEST(CrashBeforeDataFolder, OnlyTheNetLogHearsOfIt)
{
    TempDataDir dir;
    // Unlike in CrashTest, no dataSync() call comes first, so filePath() is still empty and the
    // entry has no file to go to.
    Crash::log(errorOf(StateError("no folder")), "Start", "#0 main");
    const auto net = netEntries();
    EXPECT_TRUE(Crash::filePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.dataFolder() + "/crash.log"));
    ASSERT_EQ(netEntries().size(), 1u);
    EXPECT_EQ(netEntries()[0].path, "crash/Start");
    EXPECT_EQ(netEntries()[0].error, "StateError: no folder");
}

TEST_F(CrashTest, NeverRaisesWhenTheFileOrTheNetLogFails)
{
    QFile::remove(Crash::filePath());
    ASSERT_TRUE(QDir().mkpath(Crash::filePath())); // a folder where the file should be
    EXPECT_NO_THROW(Crash::report(errorOf(StateError("b")), "Outbox", ""));
    ASSERT_EQ(netEntries().size(), 1u) << "a lost file entry still reaches the net log";
}

TEST_F(CrashTest, ReportLogsThenShowsTheNoticeAndSwallowsItsFailure)
{
    // With no notice set, report() only logs.
    Crash::report(errorOf(StateError("unhooked")), "Platform", "");
    EXPECT_TRUE(logText().contains("Platform: unhooked"));

    std::vector<QString> noticed;
    // Looks at the file from inside the hook, which proves the order, and then throws; report()
    // has to contain that.
    Crash::notice = [this, &noticed](std::exception_ptr error) {
        EXPECT_TRUE(logText().contains(Crash::toolkitLabel + ": layout")) << "the entry is written before the notice";
        noticed.push_back(Crash::describe(error));
        throw std::runtime_error("notice broke");
    };
    EXPECT_NO_THROW(Crash::report(errorOf(StateError("layout")), Crash::toolkitLabel, "#0 paint"));
    EXPECT_EQ(noticed, std::vector<QString>{"StateError: layout"});
    // One entry per report: the notice's own failure is not logged as another.
    EXPECT_EQ(netEntries().size(), 2u);
}

TEST_F(CrashTest, RunKeepsWorkAliveAndLogsAFailureAfterSeveralAwaits)
{
    Pinger pinger;
    // Needs three pings to fail. The two delivered first must leave the log untouched.
    Crash::run(failAfterPings(&pinger, 3), "RefreshCache(auto)");
    EXPECT_FALSE(logText().contains("RefreshCache")) << "run returned before the work ended";

    deliver(pinger);
    deliver(pinger);
    EXPECT_FALSE(logText().contains("RefreshCache"));
    pinger.ping();
    ASSERT_TRUE(waitUntil([] { return !netEntries().empty(); }, std::chrono::seconds(10)));

    const QString text = logText();
    // No stack was passed in, so the frames after the text were gathered by run() itself.
    EXPECT_TRUE(text.startsWith("[2024-03-07 09:05:00] RefreshCache(auto): gave up after 3 pings\n#0 "))
        << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("\n#1 ")) << "the stack of the place that started the work";
    ASSERT_EQ(netEntries().size(), 1u);
    EXPECT_EQ(netEntries()[0].path, "crash/RefreshCache(auto)");

    deliver(pinger);
    EXPECT_EQ(netEntries().size(), 1u) << "the failed work is logged once";
}

TEST_F(CrashTest, RunLogsNothingForWorkThatEndsWellAndCatchesAnything)
{
    Pinger pinger;
    bool finished = false;
    Crash::run(finishAfterPing(&pinger, &finished), "AfterOnlineLogin");
    pinger.ping();
    ASSERT_TRUE(waitUntil([&finished] { return finished; }, std::chrono::seconds(10)));
    EXPECT_FALSE(QFileInfo::exists(Crash::filePath()));

    // The work fails before it ever suspends, so the entry is already there when run() returns and
    // no waiting is needed.
    Crash::run(failAtOnce(), "AfterOfflineLogin");
    // An int carries no text, so nothing follows the label in the file, while the net log still
    // names the type.
    EXPECT_TRUE(logText().startsWith("[2024-03-07 09:05:00] AfterOfflineLogin: \n"));
    ASSERT_EQ(netEntries().size(), 1u);
    EXPECT_EQ(netEntries()[0].error, "int:");
}

TEST_F(CrashTest, ActLogsUnderItsLabelAndShowsTheNoticeRunOnlyLogs)
{
    std::vector<QString> noticed;
    Crash::notice = [&noticed](std::exception_ptr error) { noticed.push_back(Crash::describe(error)); };
    Pinger pinger;
    // Both tasks wait on the same pinger, so one ping ends both. The one started with run() logs
    // first, which puts Home.open at index 1 of the net log.
    Crash::run(failAfterPings(&pinger, 1), "RefreshCache(periodic)");
    Crash::act(failAfterPings(&pinger, 1), "Home.open");
    EXPECT_TRUE(noticed.empty()) << "act returned before the work ended";
    pinger.ping();
    ASSERT_TRUE(waitUntil([] { return netEntries().size() == 2; }, std::chrono::seconds(10)));

    EXPECT_EQ(noticed, std::vector<QString>{"StateError: gave up after 1 pings"}) << "only the action is noticed";
    EXPECT_TRUE(logText().contains("] Home.open: gave up after 1 pings\n#0 "));
    EXPECT_EQ(netEntries()[1].path, "crash/Home.open");

    bool finished = false;
    Crash::act(finishAfterPing(&pinger, &finished), "Home.open");
    pinger.ping();
    ASSERT_TRUE(waitUntil([&finished] { return finished; }, std::chrono::seconds(10)));
    EXPECT_EQ(noticed.size(), 1u) << "work that ends well shows nothing";
}

TEST_F(CrashTest, TailReadsTheLastLinesFromTheEnd)
{
    // Writes the numbers 1 to count, padded with zeros to the given width, over whatever the file
    // held. Each line is therefore unique and shows its own position.
    const auto writeLines = [](int count, int width) {
        QFile file(Crash::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 1; i <= count; ++i)
            file.write(QString::number(i).rightJustified(width, '0').toUtf8() + "\n");
    };
    EXPECT_TRUE(Crash::tail(60).isEmpty()) << "no file yet";

    // One line more than asked for: 61 lines and a tail of 60 drop just "001".
    writeLines(61, 3);
    QStringList lines = Crash::tail(60);
    ASSERT_EQ(lines.size(), 60);
    EXPECT_EQ(lines.first(), "002");
    EXPECT_EQ(lines.last(), "061");

    writeLines(5, 3);
    EXPECT_EQ(Crash::tail(60), QStringList({"001", "002", "003", "004", "005"}));

    // Each line is 41 bytes with its newline, about 820,000 bytes in all.
    writeLines(20000, 40); // far more than one read from the end
    lines = Crash::tail(3);
    EXPECT_EQ(lines, QStringList({QString("19998").rightJustified(40, '0'), QString("19999").rightJustified(40, '0'),
                                  QString("20000").rightJustified(40, '0')}));

    // Leaves an existing but empty file, which must give no lines at all, not one empty line.
    writeLines(0, 1);
    EXPECT_TRUE(Crash::tail(60).isEmpty());

    Crash::log(errorOf(StateError("last")), "scan");
    // An entry without a stack ends in three newlines, which read back as its text and two empty
    // lines. The last newline does not open a further line.
    EXPECT_EQ(Crash::tail(3), QStringList({"[2024-03-07 09:05:00] scan: last", "", ""}));
}
