/*
 * Checks how the network log is turned into text rows and how its page shows, copies and clears
 * them. The first two tests feed hand-made entries straight to NetLogState::rows(), so their
 * figures can be worked out exactly. The screen tests make real pings against the fake server,
 * which fill the shared NetLog, and then open the page on it. Because that log is shared, the test
 * that counts entries clears it first and takes its expected numbers from a snapshot.
 */
#include "fake_server/Answer.h"
#include "net/Api.h"
#include "net/NetFault.h"
#include "net/NetLog.h"
#include "net/PingResponse.h"
#include "support/ScreenTest.h"
#include "ui/KitButton.h"
#include "ui/pages/shell/NetLogModel.h"
#include "ui/pages/shell/NetLogPage.h"
#include "ui/widgets.h"
#include "ui_kit/TextBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using test_support::runTask;

namespace {

// The time is fixed so that a row's text can be compared whole. A failed entry gets status 0, and
// its row shows FAIL where an answered one shows 200.
NetLogEntry entry(const QString &path, qint64 ttfb, qint64 xfer, qint64 bytes, bool fail = false,
                  std::optional<QString> err = std::nullopt)
{
    NetLogEntry e(path, fail ? 0 : 200, fail, std::move(err));
    e.at = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7));
    e.ttfbMs = ttfb;
    e.xferMs = xfer;
    e.bytes = bytes;
    return e;
}

// Keeps the order of the rows and returns copies, so a filtered list stays valid after the page's
// own rows are cleared.
QList<NetLogRow> rowsOf(const QList<NetLogRow> &rows, NetLogRow::Kind kind)
{
    QList<NetLogRow> out;
    for (const NetLogRow &row : rows)
        if (row.kind == kind)
            out << row;
    return out;
}

class NetLogScreen : public test_support::ScreenTest {
protected:
    // Two answered pings and one that got no reply.
    void exchange()
    {
        runTask(Api::ping());
        runTask(Api::ping());
        // The reset comes before any header, so the ping ends in NetFault instead of an answer.
        // clearScripts() then drops what is left of the script, so that later requests are
        // answered normally.
        server.script("Mobile/Ping", fake::Answer::resetBeforeHeaders(), 5);
        EXPECT_THROW(runTask(Api::ping()), NetFault);
        server.clearScripts();
    }

    NetLogPage *openPage()
    {
        auto *page = new NetLogPage;
        // Holds the pending result of the opened page, which the tests wait on after closing it.
        // Opening again replaces it, so an earlier page should be finished first.
        opened.emplace(open(page));
        EXPECT_TRUE(waitFor("net.summary"));
        settle();
        return page;
    }

    QString summary() const { return find<TextBlock>("net.summary")->text(); }
    QString copyLabel() const { return find<KitButton>("net.copy")->text(); }

    std::optional<test_support::Pending<QVariant>> opened;
};

}

TEST(NetLogRows, PathBlocksAverageRoundDownAndKilobytesRoundHalfAway)
{
    // Path A averages (100 + 101 + 102) / 3 = 101 ms, and its transfer 1 / 3 drops to 0. Its bytes
    // are added before rounding: 512 + 1023 + 0 = 1535 gives 1 KB, while B's 1536 is exactly 1.5
    // and goes up to 2.
    const QList<NetLogEntry> entries{entry("A", 100, 0, 512), entry("A", 101, 0, 1023), entry("A", 102, 1, 0),
                                     entry("B", 5, 5, 1536, true, "reset")};
    const QList<NetLogRow> blocks = rowsOf(NetLogState::rows(entries), NetLogRow::Kind::Path);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].text, "A\nn=3 · ttfb 101ms (max 102) · xfer 0ms · 1 KB") << "1535 / 1024 is under 1.5";
    EXPECT_EQ(blocks[1].text, "B\nn=1 · ttfb 5ms (max 5) · xfer 5ms · 2 KB · FAIL 1");
    const QList<NetLogRow> lines = rowsOf(NetLogState::rows(entries), NetLogRow::Kind::Entry);
    ASSERT_EQ(lines.size(), 4);
    // Entry rows run from newest to oldest, so B, added last, comes first and the first A comes
    // last. The error text goes on an indented line of its own.
    EXPECT_EQ(lines[0].text, "09:05:07 B FAIL · ttfb 5 · xfer 5 · 2KB\n    reset");
    EXPECT_TRUE(lines[0].fail);
    EXPECT_EQ(lines[3].text, "09:05:07 A 200 · ttfb 100 · xfer 0 · 1KB");
    EXPECT_FALSE(lines[3].fail);
}

TEST(NetLogRows, ALongLogShowsItsNewestSixtyNewestFirstAndAnEmptyOneNothing)
{
    QList<NetLogEntry> entries;
    // The entry number doubles as its ttfb, which makes the rows traceable: the newest sixty of
    // 600 run from 599 down to 540. The remainder by 3 spreads them over three paths, each still
    // with its block.
    for (int i = 0; i < 600; ++i)
        entries << entry(QStringLiteral("P%1").arg(i % 3), i, 0, 0);
    const QList<NetLogRow> rows = NetLogState::rows(entries);
    EXPECT_EQ(rowsOf(rows, NetLogRow::Kind::Path).size(), 3);
    EXPECT_EQ(rowsOf(rows, NetLogRow::Kind::Heading).size(), 1);
    const QList<NetLogRow> lines = rowsOf(rows, NetLogRow::Kind::Entry);
    ASSERT_EQ(lines.size(), 60);
    EXPECT_TRUE(lines.first().text.contains("ttfb 599 ")) << lines.first().text.toStdString();
    EXPECT_TRUE(lines.last().text.contains("ttfb 540 "));
    EXPECT_TRUE(NetLogState::rows({}).isEmpty());
}

TEST_F(NetLogScreen, ShowsTheFiguresOfTheRequestsMadeCopiesTheReportAndClears)
{
    NetLog::clear();
    exchange();
    // Taken before the page opens, and used instead of a fixed count of three because one failing
    // ping may log more than one attempt. The page has to show exactly these entries, so opening
    // it must not add requests.
    const QList<NetLogEntry> logged = NetLog::snapshot();
    qsizetype fails = 0;
    for (const NetLogEntry &e : logged)
        fails += e.fail ? 1 : 0;
    ASSERT_GE(fails, 1);
    auto *page = openPage();

    EXPECT_TRUE(summary().startsWith(QStringLiteral("n=%1  ttfb avg ").arg(logged.size()))) << summary().toStdString();
    EXPECT_TRUE(summary().endsWith(QStringLiteral(" KB  fails %1").arg(fails))) << summary().toStdString();
    const QList<NetLogRow> &rows = page->rows()->rows();
    const QList<NetLogRow> blocks = rowsOf(rows, NetLogRow::Kind::Path);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_TRUE(blocks[0].text.startsWith("/Mobile/Ping\nn=" + QString::number(logged.size()))) << blocks[0].text.toStdString();
    EXPECT_TRUE(blocks[0].text.endsWith(" · FAIL " + QString::number(fails))) << blocks[0].text.toStdString();
    const QList<NetLogRow> lines = rowsOf(rows, NetLogRow::Kind::Entry);
    ASSERT_EQ(lines.size(), logged.size());
    EXPECT_TRUE(lines.first().fail) << "the newest, the failed ping, is first";
    EXPECT_TRUE(lines.first().text.contains(" /Mobile/Ping FAIL · ")) << lines.first().text.toStdString();
    EXPECT_FALSE(lines.last().fail);
    EXPECT_TRUE(lines.last().text.contains(" /Mobile/Ping 200 · "));
    // The rows mix paths, numbers and units, so the list is expected to read left to right.
    EXPECT_EQ(find("net.list")->layoutDirection(), Qt::LeftToRight);

    EXPECT_EQ(copyLabel(), "Copy");
    ASSERT_TRUE(click("net.copy"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Qel Didov NetLog ")) << copied.toStdString();
    EXPECT_TRUE(copied.contains(summary() + '\n'));
    EXPECT_EQ(copyLabel(), "Copied ✓");

    ASSERT_TRUE(click("net.clear"));
    EXPECT_EQ(summary(), "No measurements yet; use the app then come back.");
    EXPECT_TRUE(page->rows()->rows().isEmpty()) << "no blocks and no heading";
    // Clearing does not reset the button's label. A copy of the empty log still works and carries
    // the "no measurements" line in place of figures.
    EXPECT_EQ(copyLabel(), "Copied ✓");
    ASSERT_TRUE(click("net.copy"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("\nNo measurements yet; use the app then come back.\n"));

    ASSERT_TRUE(click("net.close"));
    ASSERT_TRUE(opened->wait());
}

TEST_F(NetLogScreen, PicturesOfTheLog)
{
    exchange();
    for (const QString lang : {"ar", "en"}) {
        useLang(lang);
        auto *page = openPage();
        savePicture("shell", "netlog");
        // The page has to be closed and its result awaited before the next language opens another.
        widgets::pop(page);
        ASSERT_TRUE(opened->wait());
    }
}
