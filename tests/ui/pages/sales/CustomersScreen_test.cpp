/*
 * Runs the customers page on screen against a fake server and answers its prompts and messages in
 * turn with reply(). The page keeps the whole directory in allRows and the filtered part in rows;
 * tests read both from its state and find the drawn cells by row key. Tests of offline work read
 * the directory online first, so that the device holds a copy. Adding a customer asks five
 * questions in a row, after which the customer is queued or sent to the server, and the result is
 * told in a message.
 */
#include "ui/pages/sales/CustomersPage.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "data/LocalStore.h"
#include "data/PendingOp.h"
#include "fake_server/Answer.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui/CountChip.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

class CustomersScreen : public StockScreenTest {
protected:
    void openList()
    {
        page = show(new CustomersPage);
        ASSERT_TRUE(waitUntil([this] { return loaded(); }));
    }
    // An empty directory never counts as loaded, so openList() would fail on one.
    bool loaded() const { return page && !page->state().busy && !page->state().allRows.isEmpty(); }
    // Reads the directory online once, so it is on the device.
    void cacheDirectory()
    {
        openList();
        // The page is popped and its deletion carried out at once, so the next openList() begins
        // with a new page.
        widgets::pop(page);
        flushDeletes();
    }
    GridList *list() const { return control<GridList>(page, "cust.list"); }
    QList<GridCell> cellsOf(qint64 aid) const
    {
        const int row = list()->rowOfKey(QStringLiteral("cust.row.%1").arg(aid));
        return row < 0 ? QList<GridCell>() : list()->rows().cells(row);
    }
    // The balance is in column 3. An unknown customer gives an empty text, so a comparison fails
    // cleanly and no missing cell is read.
    QString balanceOf(qint64 aid) const
    {
        const QList<GridCell> cells = cellsOf(aid);
        return cells.isEmpty() ? QString() : cells[3].texts[0].text;
    }
    // Puts the voucher straight into the local queue without opening the voucher page. The one
    // line carries the account and the amount by which its balance must drop.
    void queueReceipt(qint64 account, double amount)
    {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = "takepay";
        op.tp = 7;
        op.payloadJson = QStringLiteral(R"({"GetAcc181":1101,"Lines":[{"GetAccount":%1,"GetTotal":%2}]})")
                             .arg(account)
                             .arg(amount);
        op.createdAt = Clock::now();
        runTask(LocalStore::enqueue(op));
    }
    void submit(const QString &text)
    {
        auto *field = control<QLineEdit>(page, "cust.search");
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QPointer<CustomersPage> page;
};

}

TEST_F(CustomersScreen, ListsTheDirectoryFiltersOnSubmitAndCopiesAPhone)
{
    openList();
    EXPECT_EQ(page->state().rows.size(), 60);
    EXPECT_EQ(control<CountChip>(page, "cust.count")->text(), "60");
    EXPECT_FALSE(control<QWidget>(page, "cust.offline")->isVisible());
    EXPECT_EQ(balanceOf(12001), "-1,500.00");
    const QList<GridCell> first = cellsOf(12001);
    EXPECT_TRUE(first[0].texts[0].text.startsWith(QString::fromUtf8("C501 — "))) << "number, dash, name";
    EXPECT_EQ(first[2].texts[0].text, "3100000000000000") << "every fourth customer has a VAT number";
    EXPECT_EQ(cellsOf(12002)[2].texts[0].text, QString::fromUtf8("—"));

    QTest::keyClicks(control<QLineEdit>(page, "cust.search"), "C55");
    EXPECT_EQ(page->state().rows.size(), 60) << "typing alone filters nothing";
    QTest::keyClick(control<QLineEdit>(page, "cust.search"), Qt::Key_Return);
    // There is no wait after Return: the filter works on rows already in memory, so its result is
    // there at once. The ten are C550 to C559.
    EXPECT_EQ(page->state().rows.size(), 10);
    EXPECT_EQ(control<CountChip>(page, "cust.count")->text(), "60") << "the badge counts the directory";
    submit("zzzz");
    settle();
    EXPECT_TRUE(control<QWidget>(page, "cust.none")->isVisible());
    // An empty filter brings every row back, so rows[0] is customer 12001 again, the same row
    // whose phone is clicked below.
    submit("");

    const QString phone = CustomersState::phoneOf(page->state().rows[0]);
    settle();
    // Column 1 holds the phone. The cells are not widgets of their own, so the click goes to the
    // list's viewport at the middle of the cell's rectangle.
    const QRect call = list()->cellRectOfKey("cust.row.12001", 1);
    ASSERT_FALSE(call.isEmpty());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, call.center());
    const auto copied = reply();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->kind, "message");
    EXPECT_EQ(copied->body, L::f("win.copied", {phone}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), phone);
}

TEST_F(CustomersScreen, OfflineEveryBalanceIsApproximateAndCarriesTheQueuedVouchers)
{
    cacheDirectory();
    AppSession::setOffline(true);
    queueReceipt(12003, 100);
    // The same demo figure as the server lists: 158.38 - 1500 = -1341.62. The queued receipt of
    // 100 takes it to -1441.62.
    const double listed = (2 * 7919 % 500000) / 100.0 - 1500.0;
    for (const char *lang : {"ar", "en"}) {
        useLang(lang);
        openList();
        EXPECT_TRUE(control<QWidget>(page, "cust.offline")->isVisible());
        EXPECT_EQ(balanceOf(12003), "≈ " + Fmt::n(listed - 100)) << "a receipt lowers what the customer owes";
        EXPECT_EQ(balanceOf(12001), "≈ -1,500.00") << "rows no document touches are marked too";
        savePicture("sales", "customers");
        widgets::pop(page);
        flushDeletes();
    }
}

TEST_F(CustomersScreen, ACustomerAddedOfflineShowsAtOnceWaitsForTheSyncAndIsPushedOnce)
{
    cacheDirectory();
    AppSession::setOffline(true);
    openList();
    test_support::click(control<QWidget>(page, "cust.new"));
    // The answers are name, phone, tax number, city and one more. The spaces around the name must
    // be trimmed, and the empty QVariant stands for a cancelled prompt, which leaves its field
    // empty without stopping the add.
    for (const QVariant &value : {QVariant("  Palm Grocery "), QVariant(" 0509998877"), QVariant(), QVariant("Jeddah"),
                                  QVariant("")}) {
        const auto asked = reply(value);
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->title, L::t("cust.newTitle"));
    }
    const auto done = reply();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->body, L::f("cust.newQueuedOk", {"Palm Grocery"}));
    ASSERT_TRUE(waitUntil([this] { return page->state().allRows.size() == 61 && !page->state().adding; }));
    const PartyRow added = page->state().rows.back();
    // Until it is pushed, a customer made on the device has an id below -1000000, which keeps it
    // apart from the server's positive ids.
    EXPECT_LT(added.aid(), -1000000);
    EXPECT_EQ(control<CountChip>(page, "cust.count")->text(), "61");
    // The new customer is the last of 61 rows, so the list is scrolled down before the place of
    // its cell is asked for.
    list()->scrollToBottom();
    settle();
    const QRect name = list()->cellRectOfKey(QStringLiteral("cust.row.%1").arg(added.aid()), 0);
    ASSERT_FALSE(name.isEmpty());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, name.center());
    const auto notPushed = reply();
    ASSERT_TRUE(notPushed);
    EXPECT_EQ(notPushed->body, L::t("cust.notPushed"));

    AppSession::setOffline(false);
    runTask(SyncService::trySync());
    // The second run must find nothing left to send; a customer still in the queue would be added
    // twice.
    runTask(SyncService::trySync());
    ASSERT_EQ(server.countOf("Mobile/AddCustomer"), 1);
    const auto sent = server.requestsTo("Mobile/AddCustomer").front();
    EXPECT_EQ(sent.field("name"), "Palm Grocery");
    EXPECT_EQ(sent.field("taxNum"), "") << "the cancelled prompt gave an empty value";
    EXPECT_EQ(sent.field("city"), "Jeddah");
}

TEST_F(CustomersScreen, ABlankNameSavesNothingAndARefusalIsShown)
{
    openList();
    test_support::click(control<QWidget>(page, "cust.new"));
    ASSERT_TRUE(reply(QVariant("   ")));
    settle();
    EXPECT_EQ(dialogs().waiting(), 0) << "no second prompt";
    EXPECT_EQ(server.countOf("Mobile/AddCustomer"), 0);

    server.script("Mobile/AddCustomer", fake::Answer::refusal("الاسم مكرر"));
    test_support::click(control<QWidget>(page, "cust.new"));
    // Only the name is filled in; the other four answers may stay empty and the add still goes to
    // the server.
    for (const char *value : {"Twin", "", "", "", ""})
        ASSERT_TRUE(reply(QVariant(value)));
    const auto refused = reply();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, L::t("error"));
    EXPECT_FALSE(page->state().adding);
    EXPECT_EQ(page->state().allRows.size(), 60);
}

TEST_F(CustomersScreen, AnAddTheServerTookIsShownAsAddedWhenTheListCannotBeReadAgain)
{
    openList();
    // Scripted after openList(), so the first reading succeeds and the failure hits the re-reading
    // that follows the add.
    server.script("Accounts/CustSuppList", fake::Answer::withStatus(500));
    test_support::click(control<QWidget>(page, "cust.new"));
    for (const char *value : {"Cedar Market", "", "", "", ""})
        ASSERT_TRUE(reply(QVariant(value)));
    const auto done = reply();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, L::t("done")) << done->body.toStdString();
    EXPECT_TRUE(done->body.contains("Cedar Market"));
    const auto note = reply();
    ASSERT_TRUE(note) << "the failed re-read has its own note";
    EXPECT_EQ(note->body, L::t("cust.listNotRefreshed"));
    // The failed re-reading must not be taken for a failed add, which would send the customer
    // again.
    EXPECT_EQ(server.countOf("Mobile/AddCustomer"), 1);
    EXPECT_FALSE(page->state().adding);
    EXPECT_EQ(page->state().allRows.size(), 60) << "the rows read before stay";
}

TEST_F(CustomersScreen, ALostSessionReturnsToTheLogin)
{
    server.dropSessions();
    // openList() is not used here, because it waits for rows that a lost session never brings.
    page = show(new CustomersPage);
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "login"; }));
    EXPECT_FALSE(AppSession::hasSession());
}
