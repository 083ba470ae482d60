/*
 * Checks the in-memory network log, its text report and the online state, all of which live in
 * static members shared by the whole process. The fixture therefore resets the log around each
 * test and supplies a temporary data folder and a fixed clock, which makes times and crash log
 * contents predictable. Entries go in through add() and come out through snapshot() or the
 * formatted report, with addresses masked on the way.
 */
#include "core/AppPaths.h"
#include "core/L.h"
#include "core/SafeText.h"
#include "data/Settings.h"
#include "net/NetLog.h"
#include "net/NetState.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// A failed entry gets status 0, since no answer came back; others get 200.
NetLogEntry entry(const QString &path, qint64 ttfb, qint64 xfer = 0, qint64 bytes = 0, bool fail = false)
{
    NetLogEntry e(path, fail ? 0 : 200, fail);
    e.ttfbMs = ttfb;
    e.xferMs = xfer;
    e.bytes = bytes;
    return e;
}

class NetLogTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp() runs, so the temporary folder and the fake
    // clock are already in place when the settings load.
    void SetUp() override
    {
        NetLog::resetForTest();
        SafeText::resetForTest();
        runTask(Settings::init());
    }
    void TearDown() override { NetLog::resetForTest(); }
    TempDataDir dir;
    FakeClock clock{QDateTime(QDate(2024, 3, 7), QTime(9, 5, 0))};
};

}

TEST_F(NetLogTest, KeepsTheLatest300)
{
    for (int i = 0; i < 301; ++i)
        NetLog::add(NetLogEntry("/p" + QString::number(i)));
    const auto items = NetLog::snapshot();
    ASSERT_EQ(items.size(), 300);
    // The 301st entry pushes out the oldest, /p0.
    EXPECT_EQ(items.first().path, "/p1");
    EXPECT_EQ(items.last().path, "/p300");
    NetLog::clear();
    EXPECT_TRUE(NetLog::snapshot().isEmpty());
}

TEST_F(NetLogTest, ErrorTextsAreScrubbedWhenAdded)
{
    NetLog::add(NetLogEntry("/Mobile/Ping", 0, true, QStringLiteral("SocketFault: refused by 10.1.2.3:8080")));
    EXPECT_EQ(NetLog::snapshot().first().err, QString::fromUtf8("SocketFault: refused by •••"));
    EXPECT_EQ(NetLog::snapshot().first().at, clock.now());
}

TEST_F(NetLogTest, FiguresAndTexts)
{
    // Rounds to the nearest KB of 1024 bytes with halves going up: 1536 is 1.5 and gives 2, while
    // 511 stays just under a half.
    EXPECT_EQ(NetLog::kb(1536), "2");
    EXPECT_EQ(NetLog::kb(511), "0");
    EXPECT_EQ(NetLog::kb(512), "1");
    EXPECT_EQ(NetLog::_two(7), "07");
    EXPECT_EQ(NetLog::_two(123), "123");
    EXPECT_EQ(NetLog::stamp(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 0))), "2024-03-07 09:05:00");

    const QList<NetLogEntry> list = {entry("/a", 10, 4, 1000), entry("/b", 20, 0, 1000, true), entry("/a", 35, 5, 48)};
    // Averages are cut, not rounded: 65 / 3 gives 21. The sizes are summed before conversion, so
    // 1000 + 1000 + 48 = 2048 bytes makes 2 KB.
    EXPECT_EQ(NetLog::summary(list), "n=3  ttfb avg 21ms / max 35ms  xfer avg 3ms  total 2 KB  fails 1");
    EXPECT_EQ(NetLog::summary({}), L::t("net.empty"));
    EXPECT_EQ(NetLog::groupLine("/a", {list[0], list[2]}), "/a  n=2  ttfb avg 22ms max 35ms  xfer avg 4ms  1 KB  fails 0");
}

TEST_F(NetLogTest, GroupsAreOrderedByTotalTimeThenByFirstAppearance)
{
    const QList<NetLogEntry> list = {entry("/x", 5), entry("/y", 30), entry("/z", 5), entry("/x", 5), entry("/w", 1)};
    QStringList order;
    for (const auto &[path, group] : NetLog::byPath(list))
        order << path + ":" + QString::number(group.size());
    // The sum per path decides: /y has 30, /x has 5 + 5 = 10, /z has 5 and /w has 1.
    EXPECT_EQ(order, (QStringList{"/y:1", "/x:2", "/z:1", "/w:1"}));
}

TEST_F(NetLogTest, ExportWritesTheWholeReportNewestFirst)
{
    NetLog::base = [] { return QStringLiteral("local http://10.0.0.5:8080"); };
    NetLog::add(entry("/Mobile/Ping", 12, 3, 2048));
    // Moves the clock from 09:05:00 to 09:06:01, so the two entries and the report heading carry
    // times that can be told apart.
    clock.advance(std::chrono::seconds(61));
    NetLog::add(NetLogEntry("/Mobile/Stores", 0, true, QStringLiteral("timeout after 60 s")));
    const QStringList lines = NetLog::exportText().split('\n');
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], "Qel Didov NetLog 2024-03-07 09:06:01");
    EXPECT_EQ(lines[1], QString::fromUtf8("Base: local •••"));
    EXPECT_TRUE(lines[2].startsWith("Http: ")) << lines[2].toStdString();
    // The failed call counts in the averages with its zeros: 12 / 2 = 6 and 3 / 2 cut to 1.
    EXPECT_EQ(lines[3], "n=2  ttfb avg 6ms / max 12ms  xfer avg 1ms  total 2 KB  fails 1");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], QString::fromUtf8("(تفصيل ترحيل الحركات المعلّقة في «تقرير الترحيل» بشاشة الحركات المعلّقة)"));
    EXPECT_EQ(lines[6], "== By path ==");
    EXPECT_EQ(lines[7], "/Mobile/Ping  n=1  ttfb avg 12ms max 12ms  xfer avg 3ms  2 KB  fails 0");
    EXPECT_EQ(lines[8], "/Mobile/Stores  n=1  ttfb avg 0ms max 0ms  xfer avg 0ms  0 KB  fails 1");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "== Raw (newest first) ==");
    EXPECT_EQ(lines[11], "09:06:01  /Mobile/Stores  FAIL  ttfb 0ms  xfer 0ms  0 KB  timeout after 60 s");
    EXPECT_EQ(lines[12], "09:05:00  /Mobile/Ping  200  ttfb 12ms  xfer 3ms  2 KB");
    EXPECT_EQ(lines.size(), 14); // ends with a line break, no crash section without a crash log
}

TEST_F(NetLogTest, ExportEndsWithTheLast60CrashLogLinesScrubbed)
{
    const QString folder = runTask(AppPaths::data());
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this lambda, not
    // the test.
    const auto writeCrashLog = [&](int lineCount) {
        QFile f(folder + "/crash.log");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 1; i <= lineCount; ++i)
            f.write(QStringLiteral("line %1 at http://h/x\n").arg(i).toUtf8());
    };
    writeCrashLog(61);
    QString text = NetLog::exportText();
    QString tail = text.mid(text.indexOf("== crash.log"));
    QStringList lines = tail.split('\n');
    EXPECT_EQ(lines[0], "== crash.log (last 60 lines) ==");
    EXPECT_EQ(lines[1], QString::fromUtf8("line 2 at •••"));
    EXPECT_EQ(lines[60], QString::fromUtf8("line 61 at •••"));
    EXPECT_TRUE(text.contains("\n\n== crash.log"));

    writeCrashLog(5);
    text = NetLog::exportText();
    lines = text.mid(text.indexOf("== crash.log")).split('\n');
    EXPECT_EQ(lines[0], "== crash.log (last 5 lines) ==");
    EXPECT_EQ(lines[1], QString::fromUtf8("line 1 at •••"));
    // The heading, five lines and the empty piece after the last line break make 7.
    EXPECT_EQ(lines.size(), 7);
}

TEST(NetStateTest, NotifiesOnlyOnChange)
{
    NetState::resetForTest();
    // The spy starts after the reset, so only the changes below are counted: unknown to true, true
    // to false and false to unknown. The repeated true adds none.
    QSignalSpy spy(NetState::notifier(), &NetState::changed);
    EXPECT_FALSE(NetState::online().has_value());
    NetState::set(true);
    NetState::set(true);
    EXPECT_EQ(spy.count(), 1);
    NetState::set(false);
    NetState::set(std::nullopt);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(NetState::online().has_value());
    NetState::resetForTest();
}
