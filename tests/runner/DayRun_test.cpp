/*
 * Drives the program through a whole working day and checks it from both ends, its screens and the
 * requests its server received. One long test goes through an online morning, offline work, a
 * kill, an offline sign-in, synchronisation and sign-out, and each stage builds on what the stage
 * before left behind. Two small helpers find unused ports and probe them.
 */
#include "DayRun.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

using namespace day_run;

// A loopback port nothing listens on now.
quint16 freePort()
{
    // Port 0 lets the system choose. The listener closes when it goes out of scope, so the number
    // is free again on return. A failed listen gives 0, which the test counts as a failure.
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

bool listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

// The day runs as CI does, as root, with the browser's sandbox left to the
// program, and with a debugging port asked for from outside, which the
// program must not open on its printed documents.
TEST_F(DayRun, AnOfflineDaySurvivesAKillAndReachesTheServerOnce)
{
    REQUIRE_CUPS();
    // One port for each way of asking, so the number in a failure message tells which request was
    // obeyed.
    const quint16 asked[] = {freePort(), freePort()};
    settings << std::pair{QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QString::number(asked[0])}
             << std::pair{QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), "--remote-debugging-port=" + QString::number(asked[1])};
    const std::optional<QByteArray> job = morningOnline(true);
    // Checked before the ASSERT on the job, so an opened port is reported even when no receipt
    // came.
    for (const quint16 port : asked)
        EXPECT_FALSE(port == 0 || listening(port)) << "a debugging port " << port << " was opened";
    ASSERT_TRUE(job) << "the counter's receipt reached the receipt printer";
    const QImage receipt = keepReceipt(*job);
    EXPECT_EQ(receipt.width(), 576) << "the printer's 80 mm of dots";
    EXPECT_GT(inkedRows(receipt), 40) << "the receipt's text is printed";
    const QString counted = dayOffline();
    killAndSignInOffline();
    ProgramDriver &p = *program;
    picture("home-after-restart");
    EXPECT_TRUE(p.click("tile.jard"));
    EXPECT_TRUE(p.waitText(L::f("jr.count", {2}))) << "the count's lines are kept";
    EXPECT_EQ(p.text("jr.footqty"), counted);
    EXPECT_TRUE(p.click("back"));
    EXPECT_TRUE(p.waitTop("main"));
    ASSERT_TRUE(p.click("main.syncbar"));
    ASSERT_TRUE(p.waitTop("pend.page"));
    ASSERT_EQ(p.pending().size(), 5) << "the customer, the sale, the receipt, the transfer and the visit are queued";
    picture("pending");

    // Started on the port it had before, so the address the program already holds answers again.
    server.start(server.port());
    ASSERT_TRUE(test_support::waitUntil([&] { return visitsNoted("paid half") == 1; }, 150s))
        << "the heartbeat sends the day's work, the visit last";
    // The page lists the queue as it last read it: "sync now" reads it again.
    const auto syncedEmpty = [&] {
        // The chain stops at the first step that fails, and the next try starts again from the
        // button. The queue is read only after the messages are dismissed.
        return p.click("pend.sync") && p.wait("dlg.ok", 60000) && day_steps::dismissMessages(p)
               && p.pending().isEmpty();
    };
    ASSERT_TRUE(test_support::waitUntil(syncedEmpty, 90s)) << p.texts().toStdString();
    EXPECT_TRUE(p.waitText(L::t("pend.none")));
    picture("pending-empty");
    ASSERT_TRUE(p.click("back"));
    ASSERT_TRUE(p.waitTop("main"));
    EXPECT_TRUE(test_support::waitUntil([&] { return !p.shown("main.syncbar"); }, 30s)) << "nothing waits any more";
    picture("home-synchronised");
    // The counter's sale belongs to the online morning, so the first saved invoice says nothing
    // about the order. The last one is compared instead.
    EXPECT_LT(firstRequestTo("Mobile/AddCustomer"), lastRequestTo("Documents/SaveDataInvoice"))
        << "the customer goes before the sale that needs its id";
    ASSERT_EQ(server.countOf("Mobile/AddCustomer"), 1) << "the customer went once";
    const qint64 realAid = customerNamed("Corner Shop");
    ASSERT_GT(realAid, 0);
    const auto sales = savedOfType(22);
    // An ASSERT, because sales[1] below would read past the end of a shorter list.
    ASSERT_EQ(sales.size(), 2) << "the counter's sale and the road's, each once";
    EXPECT_EQ(sales[1].value("GetCSAID").toInteger(), realAid) << "the sale follows with the customer's real id";
    EXPECT_EQ(savedOfType(31).size(), 1) << "the transfer went once";
    ASSERT_EQ(server.countOf("Documents/SaveDataTakePay"), 1) << "the receipt went once";
    EXPECT_EQ(server.countOf("Documents/PostTakePay"), 1) << "and was posted";

    ASSERT_TRUE(p.click("main.logout"));
    ASSERT_TRUE(p.wait("dlg.yes"));
    ASSERT_TRUE(p.click("dlg.yes"));
    ASSERT_TRUE(p.waitTop("login")) << p.texts().toStdString();
    picture("signed-out");
    // Counted once more after sign-out, so a visit sent again in the meantime would show here as
    // 2.
    EXPECT_EQ(server.countOf("Mobile/VisitSave"), 1) << "sent exactly once";
    EXPECT_EQ(visitsNoted("paid half"), 1);
}

}
