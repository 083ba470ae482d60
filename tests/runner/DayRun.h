#pragma once

#include "DayFolder.h"
#include "../print/CupsCapture.h"
#include "../print/EscPosDecoder.h"

#include "fake_server/Server.h"
#include "core/L.h"
#include "support/Artifacts.h"
#include "support/ImageBytes.h"
#include "support/RunTask.h"

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace day_run {

using namespace std::chrono_literals;
using test_support::runTask;

// Rows of the printed picture with any dot on them.
inline int inkedRows(const QImage &printed)
{
    int rows = 0;
    for (int y = 0; y < printed.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < printed.width() && !inked; ++x)
            inked = qGray(printed.pixel(x, y)) < 128;
        rows += inked ? 1 : 0;
    }
    return rows;
}

// The demo company's first shop, found in the account picker by its number.
const QString customerNumber = QStringLiteral("C501");
const QString customerAccount = QStringLiteral("12001");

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
        for (const int tp : {7, 22, 31})
            documentsAtStart[tp] = heldOfType(tp);
        ASSERT_TRUE(folder.pointAt(server.baseUrl()));
    }

    void TearDown() override
    {
        expectNoStrayWindow();
        program.reset();
        server.stop();
    }

    // Whatever the day did, the program still running showed no window besides its main one,
    // its dialogs and its popups (on X one would land over the program, however briefly).
    void expectNoStrayWindow()
    {
        const std::optional<QStringList> strays = program ? program->strayWindows() : std::nullopt;
        if (strays) {
            EXPECT_TRUE(strays->isEmpty()) << "windows besides the main one and its dialogs:\n"
                                           << strays->join('\n').toStdString();
        }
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

    // The shop's receipt printer, chosen once on the settings page.
    void chooseReceiptPrinter()
    {
        ProgramDriver &p = *program;
        const QString row = "set.prn.WIN:" + receiptQueue;
        ASSERT_TRUE(p.click("main.settings"));
        ASSERT_TRUE(p.wait(row)) << p.texts().toStdString();
        ASSERT_TRUE(p.click(row));
        ASSERT_TRUE(test_support::waitUntil([&] { return p.text("set.curName") == receiptQueue; }, 10s));
        ASSERT_TRUE(p.click("set.save"));
        ASSERT_TRUE(p.wait("dlg.ok")) << "the settings are saved and say so";
        picture("settings-printer");
        dismissMessages();
        ASSERT_TRUE(p.click("back"));
        ASSERT_TRUE(p.waitTop("main"));
    }

    // At the counter: a cash sale by scan, paid, and printed on the receipt
    // printer in the book's receipt design when `printed`; the job it sent.
    std::optional<QByteArray> sellOnline(bool printed)
    {
        ProgramDriver &p = *program;
        scanASaleToCheckout();
        std::optional<QByteArray> job;
        if (printed) {
            EXPECT_TRUE(p.click("chk.payprint"));
            EXPECT_TRUE(p.waitTop("prn.page")) << p.texts().toStdString();
            declineSendingByMessage();
            job = printOnReceiptDesign();
        } else {
            EXPECT_TRUE(p.click("chk.save"));
            EXPECT_TRUE(p.wait("dlg.no")) << "saved; printing is offered";
            EXPECT_TRUE(p.click("dlg.no"));
            declineSendingByMessage();
        }
        EXPECT_TRUE(p.waitTop("pos.page"));
        EXPECT_TRUE(leaveTheSale());
        return job;
    }

    // A cash sale at the counter by scan, up to its checkout.
    void scanASaleToCheckout()
    {
        ProgramDriver &p = *program;
        EXPECT_TRUE(p.click("tile.sale.11"));
        EXPECT_TRUE(p.wait("pos.search")) << p.texts().toStdString();
        EXPECT_TRUE(p.burst("IT-1002"));
        EXPECT_TRUE(p.wait("pos.line.0")) << "the scanned item is a line";
        picture("sale-online");
        EXPECT_TRUE(p.click("pos.save"));
        EXPECT_TRUE(p.wait("pos.checkout"));
    }

    // Back to the home from the point of sale. The sale refuses back until its save
    // has ended (it still fetches the next number after the last question), so
    // back is pressed again, as a user would, until the home is on top.
    bool leaveTheSale()
    {
        ProgramDriver &p = *program;
        return test_support::waitUntil(
            [&] {
                p.click("back");
                return p.waitTop("main", 2000);
            },
            60s);
    }

    // The sale book offers to send the invoice to the customer by message.
    void declineSendingByMessage()
    {
        ProgramDriver &p = *program;
        EXPECT_TRUE(p.wait("dlg.no")) << p.texts().toStdString();
        EXPECT_TRUE(p.click("dlg.no"));
    }

    // The preview switched to the 80 mm receipt and printed; the job the receipt printer received.
    std::optional<QByteArray> printOnReceiptDesign()
    {
        ProgramDriver &p = *program;
        previewReceiptDesign();
        picture("receipt-preview");
        if (previewShown)
            previewShown();
        CupsCapture capture;
        EXPECT_TRUE(p.click("prn.print"));
        if (printing) {
            // The print under way, its button held, and drawn so.
            p.waitDisabled("prn.print", 5000);
            printing();
        }
        std::optional<QByteArray> job = capture.nextOn(receiptQueue, 120s);
        EXPECT_TRUE(job) << "the receipt reached the printer; the program shows:\n" << p.texts().toStdString();
        EXPECT_TRUE(p.waitEnabled("prn.print", 60000)) << "the print is over";
        EXPECT_TRUE(p.click("back"));
        return job;
    }

    // The preview switched to the 80 mm receipt, laid out and ready to print.
    void previewReceiptDesign()
    {
        ProgramDriver &p = *program;
        const QString design = "opt." + QString::fromUtf8("إيصال حراري 80 مم");
        EXPECT_TRUE(p.waitEnabled("prn.pick"));
        EXPECT_TRUE(p.click("prn.pick"));
        EXPECT_TRUE(p.wait(design));
        EXPECT_TRUE(p.click(design));
        EXPECT_TRUE(p.waitEnabled("prn.print", 60000)) << "the receipt is laid out";
    }

    // A receipt job's single copy as the printer prints it, saved under the artifacts.
    QImage keepReceipt(const QByteArray &job)
    {
        const QList<escpos_decoder::Copy> copies = escpos_decoder::decode(job);
        EXPECT_EQ(copies.size(), 1) << "one copy";
        if (copies.size() != 1)
            return {};
        const QImage printed = escpos_decoder::picture(copies[0]);
        const QString name = QStringLiteral("day-receipt-%1.png").arg(++receipts, 2, 10, QLatin1Char('0'));
        test_support::saveArtifact(name, test_support::imageBytes(printed));
        return printed;
    }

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
        ASSERT_TRUE(p.wait("pick.search")) << p.texts().toStdString();
        ASSERT_TRUE(p.type("pick.search", customerNumber));
        ASSERT_TRUE(p.key("pick.search", "Return"));
        ASSERT_TRUE(p.wait("pick.row." + customerAccount)) << p.texts().toStdString();
        ASSERT_TRUE(p.click("pick.row." + customerAccount));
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
        ASSERT_TRUE(leaveTheSale());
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
        ASSERT_TRUE(leaveTheSale());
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

    // The morning online: signed in, the data kept for the road, a sale at the
    // counter (printed when `printed`), a customer's open invoices looked at.
    std::optional<QByteArray> morningOnline(bool printed)
    {
        start();
        signInOnline();
        loadForOffline();
        if (printed)
            chooseReceiptPrinter();
        const std::optional<QByteArray> job = sellOnline(printed);
        EXPECT_EQ(savedOfType(22).size(), 1) << "the counter's sale went once";
        lookAtOpenInvoices(QStringLiteral("C502"), 12002);
        return job;
    }

    // The server gone: a shop entered and sold to, money collected, goods moved, a
    // visit logged and a count made; what the count counted.
    QString dayOffline()
    {
        server.stop();
        addCustomerOffline(QStringLiteral("Corner Shop"));
        sellOfflineTo(QStringLiteral("Corner Shop"), -1000001);
        collectOffline(QStringLiteral("C502"), 12002, QStringLiteral("200"));
        transferOffline();
        logVisitOffline(QStringLiteral("paid half"));
        const QString counted = countByScanner();
        EXPECT_EQ(counted, L::f("jr.qtyTotal", {QStringLiteral("3.00")}));
        return counted;
    }

    // The program killed as a power cut would and started again, signed in offline.
    void killAndSignInOffline()
    {
        program->kill();
        ProgramDriver &p = start();
        ASSERT_TRUE(day_steps::loginReady(p) && p.wait("login.offline")) << p.texts().toStdString();
        ASSERT_TRUE(p.retype("login.pass", "1234"));
        ASSERT_TRUE(p.click("login.offline"));
        ASSERT_TRUE(p.waitTop("main")) << p.texts().toStdString();
        ASSERT_TRUE(p.wait("main.syncbar")) << "the day's work still waits to be sent";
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

    // Where in the server's log of requests the first, or the last, to that path stands; -1 for none.
    qsizetype firstRequestTo(const std::string &path) { return requestAt(path, false); }
    qsizetype lastRequestTo(const std::string &path) { return requestAt(path, true); }
    qsizetype requestAt(const std::string &path, bool last)
    {
        const auto log = server.requests();
        qsizetype found = -1;
        for (qsizetype at = 0; at < qsizetype(log.size()) && (last || found < 0); ++at)
            if (fake::Server::key(log[std::size_t(at)].path) == fake::Server::key(path))
                found = at;
        return found;
    }

    // The fake company's records of one list that `keep` accepts.
    QList<QJsonObject> records(const QString &list, const std::function<bool(const QJsonObject &)> &keep)
    {
        QList<QJsonObject> kept;
        for (const auto &entry : server.companyOf("demo")->value(list).toArray())
            if (keep(entry.toObject()))
                kept << entry.toObject();
        return kept;
    }

    QList<QJsonObject> customersOfName(const QString &name)
    {
        return records("Customers", [&](const QJsonObject &c) { return c.value("Name").toString() == name; });
    }

    // The account of the fake company's customer of that name, 0 when it holds none.
    qint64 customerNamed(const QString &name) { return customersOfName(name).value(0).value("Aid").toInteger(); }

    int customersNamed(const QString &name) { return int(customersOfName(name).size()); }

    // The visits the fake company holds with that note.
    int visitsNoted(const QString &note)
    {
        return int(records("Visits", [&](const QJsonObject &v) { return v.value("Note").toString() == note; }).size());
    }

    // The day's documents the fake company holds, of one type, beyond those it began with.
    int heldOfType(int tp)
    {
        const auto ofType = [tp](const QJsonObject &d) { return d.value("GetTp").toInt() == tp; };
        return int(records("Documents", ofType).size()) - documentsAtStart.value(tp);
    }

    // The day's receipt voucher as the fake company holds it, when it does.
    std::optional<QJsonObject> dayReceipt()
    {
        if (heldOfType(7) == 0)
            return std::nullopt;
        const QJsonArray documents = server.companyOf("demo")->value("Documents").toArray();
        for (qsizetype at = documents.size() - 1; at >= 0; --at)
            if (documents[at].toObject().value("GetTp").toInt() == 7)
                return documents[at].toObject();
        return std::nullopt;
    }

    DayFolder folder;
    QList<std::pair<QString, QString>> settings;
    // Called once the receipt's preview shows, and once its print is under way.
    std::function<void()> previewShown;
    std::function<void()> printing;
    // The day's pictures come from the fault-free day only.
    bool picturesWanted = true;
    fake::Server server;
    std::unique_ptr<ProgramDriver> program;
    int pictures = 0;
    int receipts = 0;
    QHash<int, int> documentsAtStart;
    // The day's own queue of the test cupsd.
    const QString receiptQueue = QStringLiteral("qel-day");
};


}
