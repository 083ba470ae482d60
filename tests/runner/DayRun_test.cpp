#include "DayFolder.h"

#include "fake_server/Server.h"
#include "core/L.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::runTask;

namespace {

const QString customer = QString::fromUtf8("C501 — بقالة محمد العتيبي");

// A day of one user against the fake company: the program runs as a process
// of its own with a data folder that outlives its kills, and is driven only
// through its window.
class DayRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.valid());
        runTask(L::setLang(QStringLiteral("ar")));
        server.start();
        port = QUrl(server.baseUrl()).port();
        ASSERT_TRUE(folder.pointAt(server.baseUrl()));
    }

    void TearDown() override
    {
        program.reset();
        server.stop();
    }

    ProgramDriver &start()
    {
        program = folder.start(QStringLiteral(QEL_DAY_PROBE), settings);
        return *program;
    }

    // The day's screens, numbered in the order the user meets them.
    void picture(const QString &screen)
    {
        if (!picturesWanted)
            return;
        const QString name = QStringLiteral("day-%1-%2.png").arg(++pictures, 2, 10, QLatin1Char('0')).arg(screen);
        EXPECT_TRUE(program->picture(name, folder.root())) << name.toStdString();
    }

    void dismissMessages() { ASSERT_TRUE(day_steps::dismissMessages(*program)); }

    void signInOnline()
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(day_steps::enterCredentials(p)) << p.said() << p.texts().toStdString();
        picture("login");
        ASSERT_TRUE(p.click("login.btn"));
        ASSERT_TRUE(p.waitTop("main")) << p.texts().toStdString();
    }

    // The catalogue, customers and stores kept on the device for the road.
    void loadForOffline()
    {
        const QString done = L::t("main.warmDone").section(QStringLiteral(" ("), 0, 0);
        ASSERT_TRUE(day_steps::loadForOffline(*program, done)) << program->texts().toStdString();
        picture("home");
    }

    void logVisitOffline(const QString &note)
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.click("tile.visits"));
        ASSERT_TRUE(p.wait("vis.toggle")) << p.texts().toStdString();
        ASSERT_TRUE(p.click("vis.toggle"));
        ASSERT_TRUE(p.wait("vis.cust"));
        ASSERT_TRUE(p.click("vis.cust"));
        ASSERT_TRUE(p.wait("opt." + customer)) << p.texts().toStdString();
        ASSERT_TRUE(p.click("opt." + customer));
        ASSERT_TRUE(p.type("vis.note", note));
        ASSERT_TRUE(p.click("vis.save"));
        ASSERT_TRUE(p.wait("dlg.ok")) << "the visit is kept on the device and says so";
        picture("visit-offline");
        dismissMessages();
        ASSERT_TRUE(p.click("back"));
        ASSERT_TRUE(p.waitTop("main"));
    }

    // A shop met on the road, entered while offline.
    void addCustomerOffline(const QString &name)
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.click("tile.customers"));
        ASSERT_TRUE(p.wait("cust.new")) << p.texts().toStdString();
        ASSERT_TRUE(p.click("cust.new"));
        const std::pair<const char *, QString> answers[] = {{"cust.newName", name},  {"cust.newMobile", "0551234567"},
                                                            {"cust.newTax", ""},     {"cust.newCity", "Riyadh"},
                                                            {"cust.newAddress", "King Road"}};
        for (const auto &[field, text] : answers) {
            ASSERT_TRUE(p.wait(field)) << field;
            ASSERT_TRUE(p.type(field, text));
            ASSERT_TRUE(p.click("prompt.ok"));
        }
        ASSERT_TRUE(p.wait("dlg.ok")) << "the customer is kept on the device and says so";
        picture("customer-offline");
        dismissMessages();
        ASSERT_TRUE(p.click("back"));
        ASSERT_TRUE(p.waitTop("main"));
    }

    // A credit sale to the shop just entered: its customer picked, two items scanned, saved through the checkout.
    void sellOfflineTo(const QString &name, qint64 deviceAid)
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.click("tile.sale.12"));
        ASSERT_TRUE(p.wait("pos.cust")) << p.texts().toStdString();
        ASSERT_TRUE(p.click("pos.cust"));
        ASSERT_TRUE(p.wait("pick.search"));
        ASSERT_TRUE(p.type("pick.search", name));
        ASSERT_TRUE(p.key("pick.search", "Return"));
        const QString row = QStringLiteral("pick.row.%1").arg(deviceAid);
        ASSERT_TRUE(p.wait(row)) << "the shop entered offline can be sold to";
        ASSERT_TRUE(p.click(row));
        ASSERT_TRUE(p.waitTop("pos.page"));
        ASSERT_TRUE(p.waitText(name));
        for (const auto &[code, lines] : {std::pair{"IT-1003", "pos.line.0"}, std::pair{"IT-1004", "pos.line.1"}}) {
            ASSERT_TRUE(p.burst(code));
            ASSERT_TRUE(p.wait(lines)) << code;
        }
        picture("sale-offline");
        ASSERT_TRUE(p.click("pos.save"));
        ASSERT_TRUE(p.wait("pos.checkout"));
        ASSERT_TRUE(p.click("chk.save"));
        ASSERT_TRUE(p.wait("dlg.no")) << "kept on the device; printing is offered";
        ASSERT_TRUE(p.click("dlg.no"));
        ASSERT_TRUE(p.click("back"));
        ASSERT_TRUE(p.waitTop("main"));
    }

    // The voucher's party picked through the account picker, by its number.
    void pickParty(const QString &number, qint64 aid)
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.wait("tp.acc.0"));
        ASSERT_TRUE(p.click("tp.acc.0"));
        ASSERT_TRUE(p.wait("pick.search"));
        ASSERT_TRUE(p.type("pick.search", number));
        ASSERT_TRUE(p.key("pick.search", "Return"));
        const QString row = QStringLiteral("pick.row.%1").arg(aid);
        ASSERT_TRUE(p.wait(row)) << p.texts().toStdString();
        ASSERT_TRUE(p.click(row));
        ASSERT_TRUE(p.waitTop("tp.page"));
    }

    // Online, the customer's open invoices looked at once: the device keeps them for the road.
    void lookAtOpenInvoices(const QString &number, qint64 aid)
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.click("tile.take"));
        pickParty(number, aid);
        ASSERT_TRUE(p.wait("tp.inv.pay.0.0")) << p.texts().toStdString();
        ASSERT_TRUE(p.click("back"));
        ASSERT_TRUE(p.waitTop("main"));
    }

    // Offline, money collected from the customer over its cached open invoice.
    void collectOffline(const QString &number, qint64 aid, const QString &amount)
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.click("tile.take"));
        pickParty(number, aid);
        ASSERT_TRUE(p.wait("tp.inv.pay.0.0")) << "the open invoice comes from the device";
        ASSERT_TRUE(p.type("tp.amount.0", amount));
        ASSERT_TRUE(test_support::waitUntil([&] { return p.text("tp.inv.pay.0.0") == amount + ".00"; }, 10s))
            << "the amount settles the invoice";
        picture("receipt-offline");
        ASSERT_TRUE(p.click("tp.save"));
        ASSERT_TRUE(p.wait("dlg.no")) << "kept on the device; printing is offered";
        ASSERT_TRUE(p.click("dlg.no"));
        ASSERT_TRUE(p.click("back"));
        ASSERT_TRUE(p.waitTop("main"));
    }

    // Offline, goods sent from the main store to the van: one scanned line.
    void transferOffline()
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.click("tile.transfer"));
        ASSERT_TRUE(p.wait("trn.new")) << p.texts().toStdString();
        ASSERT_TRUE(p.click("trn.new"));
        ASSERT_TRUE(p.waitTop("trn.page"));
        ASSERT_TRUE(p.wait("trn.search"));
        ASSERT_TRUE(p.burst("IT-1001"));
        ASSERT_TRUE(p.wait("trn.qty.0")) << "the scanned item is a line";
        picture("transfer-offline");
        ASSERT_TRUE(p.click("trn.save"));
        ASSERT_TRUE(p.wait("dlg.ok")) << "kept on the device and says so";
        dismissMessages();
        ASSERT_TRUE(p.waitTop("trn.listpage"));
        ASSERT_TRUE(p.click("back"));
        ASSERT_TRUE(p.waitTop("main"));
    }

    // Three scans of two items in the main store; the count's foot line after them.
    QString countByScanner()
    {
        ProgramDriver &p = *program;
        EXPECT_TRUE(p.click("tile.jard"));
        EXPECT_TRUE(p.wait("jr.search"));
        const QString twoLines = L::f("jr.count", {2});
        for (const char *code : {"IT-1001", "IT-1002", "IT-1001"})
            EXPECT_TRUE(p.burst(code));
        EXPECT_TRUE(p.waitText(twoLines)) << p.texts().toStdString();
        picture("count");
        const QString foot = p.text("jr.footqty");
        EXPECT_TRUE(p.click("back"));
        EXPECT_TRUE(p.waitTop("main"));
        return foot;
    }

    // The morning online, the day's work with the server gone, then the program
    // killed and started again offline; what the day counted is returned.
    QString workOfflineThroughAKill(bool withSale = false)
    {
        start();
        signInOnline();
        loadForOffline();
        if (withSale)
            lookAtOpenInvoices(QStringLiteral("C502"), 12002);
        server.stop();
        if (withSale) {
            addCustomerOffline(QStringLiteral("Corner Shop"));
            sellOfflineTo(QStringLiteral("Corner Shop"), -1000001);
            collectOffline(QStringLiteral("C502"), 12002, QStringLiteral("200"));
            transferOffline();
        }
        logVisitOffline(QStringLiteral("paid half"));
        const QString counted = countByScanner();
        EXPECT_EQ(counted, L::f("jr.qtyTotal", {QStringLiteral("3.00")}));

        program->kill();
        ProgramDriver &p = start();
        EXPECT_TRUE(day_steps::loginReady(p) && p.wait("login.offline")) << p.texts().toStdString();
        EXPECT_TRUE(p.retype("login.pass", "1234"));
        EXPECT_TRUE(p.click("login.offline"));
        EXPECT_TRUE(p.waitTop("main")) << p.texts().toStdString();
        EXPECT_TRUE(p.wait("main.syncbar")) << "the visit still waits to be sent";
        return counted;
    }

    // The invoices and transfers the server was sent, of one document type.
    QList<QJsonObject> savedOfType(int tp)
    {
        QList<QJsonObject> saved;
        for (const auto &request : server.requestsTo("Documents/SaveDataInvoice"))
            if (request.json().value("GetTp").toInt() == tp)
                saved << request.json();
        return saved;
    }

    // The account of the fake company's customer of that name, 0 when it holds none.
    qint64 customerNamed(const QString &name)
    {
        for (const auto &entry : server.companyOf("demo")->value("Customers").toArray())
            if (entry.toObject().value("Name").toString() == name)
                return entry.toObject().value("Aid").toInteger();
        return 0;
    }

    // The visits the fake company holds with that note.
    int visitsNoted(const QString &note)
    {
        int held = 0;
        for (const auto &entry : server.companyOf("demo")->value("Visits").toArray())
            held += entry.toObject().value("Note").toString() == note ? 1 : 0;
        return held;
    }

    DayFolder folder;
    QList<std::pair<QString, QString>> settings;
    // The day's pictures come from the fault-free day only.
    bool picturesWanted = true;
    fake::Server server;
    int port = 0;
    std::unique_ptr<ProgramDriver> program;
    int pictures = 0;
};

TEST_F(DayRun, AnOfflineDaySurvivesAKillAndReachesTheServerOnce)
{
    const QString counted = workOfflineThroughAKill(true);
    ProgramDriver &p = *program;
    picture("home-after-restart");
    ASSERT_TRUE(p.click("main.syncbar"));
    ASSERT_TRUE(p.waitTop("pend.page"));
    ASSERT_EQ(p.pending().size(), 5) << "the customer, the sale, the receipt, the transfer and the visit are queued";
    picture("pending");
    ASSERT_TRUE(p.click("back"));
    ASSERT_TRUE(p.waitTop("main"));
    EXPECT_TRUE(p.click("tile.jard"));
    EXPECT_TRUE(p.waitText(L::f("jr.count", {2}))) << "the count's lines are kept";
    EXPECT_EQ(p.text("jr.footqty"), counted);
    EXPECT_TRUE(p.click("back"));
    EXPECT_TRUE(p.waitTop("main"));

    server.start(port);
    ASSERT_TRUE(test_support::waitUntil([&] { return visitsNoted("paid half") == 1; }, 150s))
        << "the heartbeat sends the visit";
    EXPECT_TRUE(test_support::waitUntil([&] { return !p.shown("main.syncbar"); }, 30s)) << "nothing waits any more";
    picture("home-synchronised");
    ASSERT_EQ(server.countOf("Mobile/AddCustomer"), 1) << "the customer went once";
    const auto sales = savedOfType(22);
    ASSERT_EQ(sales.size(), 1) << "the sale went once";
    const qint64 realAid = customerNamed("Corner Shop");
    EXPECT_GT(realAid, 0);
    EXPECT_EQ(sales[0].value("GetCSAID").toInteger(), realAid) << "the sale follows with the customer's real id";
    EXPECT_EQ(savedOfType(31).size(), 1) << "the transfer went once";
    ASSERT_EQ(server.countOf("Documents/SaveDataTakePay"), 1) << "the receipt went once";
    EXPECT_EQ(server.countOf("Documents/PostTakePay"), 1) << "and was posted";

    ASSERT_TRUE(p.click("main.logout"));
    ASSERT_TRUE(p.wait("dlg.yes"));
    ASSERT_TRUE(p.click("dlg.yes"));
    ASSERT_TRUE(p.waitTop("login")) << p.texts().toStdString();
    picture("signed-out");
    EXPECT_EQ(server.countOf("Mobile/VisitSave"), 1) << "sent exactly once";
    EXPECT_EQ(visitsNoted("paid half"), 1);
}

// The same day with the server misbehaving at random exchanges once it is back.
class FaultyDay : public DayRun, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        settings = {{QStringLiteral("QEL_DAY_TIMEOUT_MS"), QString::number(timeoutMs)}};
        picturesWanted = false;
        DayRun::SetUp();
    }

    // One fault at a random exchange after the server is back, and one on the
    // visit's own save, of kinds the seed chooses.
    void scriptFaults(std::mt19937 &random)
    {
        fake::Answer actedThenCut = fake::Answer::resetBeforeHeaders();
        actedThenCut.fromRoute = true;
        const std::vector<fake::Answer> faults = {
            fake::Answer::resetBeforeHeaders(),   // a reset after the request, nothing done
            actedThenCut,                          // the work done, then the reset
            fake::Answer::delayed(timeoutMs * 3), // the work done, the answer too late
            fake::Answer::withStatus(500),
            fake::Answer::redirectToLogin(), // the session lost
        };
        std::uniform_int_distribution<int> at(0, 7), kind(0, int(faults.size()) - 1);
        server.scriptNth(at(random), faults[std::size_t(kind(random))]);
        server.script("Mobile/VisitSave", faults[std::size_t(kind(random))]);
    }

    // Presses "sync now" on the pending page until the queue is empty or holds
    // only what has an unknown outcome; what it still lists.
    QJsonArray syncUntilSettled()
    {
        ProgramDriver &p = *program;
        const auto settled = [](const QJsonArray &ops) {
            return std::all_of(ops.begin(), ops.end(),
                               [](const QJsonValue &op) { return op.toObject().value("unknown").toBool(); });
        };
        QJsonArray left;
        for (int round = 0; round < 6; ++round) {
            EXPECT_TRUE(p.wait("pend.sync"));
            p.click("pend.sync");
            // The page reads the queue again once its report is read.
            EXPECT_TRUE(p.wait("dlg.ok", 60000)) << p.texts().toStdString();
            dismissMessages();
            test_support::waitUntil([&] { return settled(left = p.pending()); }, 2s);
            if (settled(left))
                break;
        }
        return left;
    }

    static constexpr int timeoutMs = 1500;
};

TEST_P(FaultyDay, EveryDocumentReachesTheServerOnceOrIsHeld)
{
    std::mt19937 random{quint32(GetParam())};
    workOfflineThroughAKill();
    ProgramDriver &p = *program;
    ASSERT_TRUE(p.click("main.syncbar"));
    ASSERT_TRUE(p.waitTop("pend.page"));

    scriptFaults(random);
    server.start(port);
    const QJsonArray held = syncUntilSettled();
    int sentAgain = 0;
    server.clearScripts();
    ASSERT_LE(visitsNoted("paid half"), 1) << "sent twice";
    for (const QJsonValue &op : held) {
        ASSERT_TRUE(op.toObject().value("unknown").toBool()) << "still queued to go again";
        if (visitsNoted("paid half") == 1)
            continue;
        // Only the user knows it never arrived: they send it again.
        ++sentAgain;
        const QString again = QStringLiteral("pend.again.%1").arg(op.toObject().value("id").toInteger());
        ASSERT_TRUE(p.press(again));
        ASSERT_TRUE(p.wait("dlg.yes"));
        ASSERT_TRUE(p.click("dlg.yes"));
        syncUntilSettled();
    }
    EXPECT_EQ(visitsNoted("paid half"), 1) << "lost, or sent twice";
    std::printf("faulty day %d: %lld held with an unknown outcome, %d sent again\n", GetParam(),
                static_cast<long long>(held.size()), sentAgain);
}

INSTANTIATE_TEST_SUITE_P(TenSeeds, FaultyDay, ::testing::Range(1, 11));

}
