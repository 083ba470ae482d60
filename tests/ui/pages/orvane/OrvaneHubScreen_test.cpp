/*
 * Exercises the customer hub in its sale, receipt and visit jobs, from the balances on its squares
 * to the text it closes with. Tests that need recent customers store them before openHub, which
 * keeps the hub's pending result in a shared member. Choosing a customer opens a job page on top;
 * closing that page with a text also completes the hub with it, while closing it without one
 * leaves the hub open. Other tests cover the choice of sale book, the column counts and a whole
 * sale up to the saved invoice.
 */
#include "core/Fmt.h"
#include "core/L.h"
#include "data/OrvaneStore.h"
#include "fake_server/Answer.h"
#include "net/BookItem.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "DemoBalance.h"
#include "support/ScreenTest.h"
#include "ui/PageStack.h"
#include "ui/pages/orvane/OSquare.h"
#include "ui/pages/orvane/OrvaneCustomerPage.h"
#include "ui/pages/orvane/OrvaneJobs.h"
#include "ui/pages/orvane/SquareGrid.h"
#include "ui/pages/sales/PosPage.h"
#include "ui/pages/vouchers/TakePayPage.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogView.h"
#include "ui/widgets.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using fake::Answer;
using test_support::Pending;
using test_support::runTask;

namespace {

// A customer the device created: the server's lists do not hold it.
const Picked deviceCustomer{-900001, 0, QStringLiteral("New shop"), std::nullopt, std::nullopt, 77};

class OrvaneHub : public test_support::ScreenTest {
protected:
    // Read from the server's own data at the time of the check, so the expected figure follows the
    // demo data instead of being written into the tests.
    double serverBalance(qint64 aid) { return test_support::demoBalance(server, aid); }

    // The listed customer with a stale stored balance, then the device's own.
    void seedRecent()
    {
        // The stored 5 is the stale figure: a square showing "5.00" reveals that the stored
        // balance was used and not the listed one.
        runTask(OrvaneStore::touch({12001, 0, QStringLiteral("Listed"), std::nullopt, std::nullopt, 5}, "sale"));
        runTask(OrvaneStore::touch(deviceCustomer, "visit"));
    }

    OrvaneCustomerPage *openHub(OJob job)
    {
        // The result is kept in the fixture because it completes when the hub closes, long after
        // this method has returned.
        hub.emplace(open(new OrvaneCustomerPage(job)));
        auto *page = qobject_cast<OrvaneCustomerPage *>(top());
        EXPECT_TRUE(waitFor("oc.all"));
        return page;
    }

    OSquare *square(const QString &id) const { return find<OSquare>(id); }

    // Signs in as the admin with the given sale books.
    static void signInWithSaleBooks(const QString &sale)
    {
        // The argument goes in as JSON text and must be a complete array: "[]" gives
        // "Menu":{"Sale":[]}.
        const QString answer = QStringLiteral(R"({"ok":true,"User":{"Uid":1,"Name":"Sam"},"Perms":{"IsMain":true},)"
                                              R"("Menu":{"Sale":%1}})")
                                   .arg(sale);
        AppSession::signIn(LoginResponse(Js::parse(answer.toUtf8())), "demo", "admin", false);
    }

    std::optional<Pending<QVariant>> hub;
};

}

TEST_F(OrvaneHub, RecentCustomersShowTheJobsListedBalanceOrTheirStoredOne)
{
    seedRecent();
    OrvaneCustomerPage *page = openHub(OJob::take);
    // A count above zero shows that the account list has arrived. Checked earlier, the square
    // could still carry the stored balance.
    ASSERT_TRUE(waitUntil([&] { return page->state().count > 0; }));
    ASSERT_TRUE(waitFor("oc.c.12001"));
    EXPECT_EQ(square("oc.c.12001")->subtitle(), L::t("cust.colBalance") + " " + Fmt::n(serverBalance(12001)));
    EXPECT_EQ(square("oc.c.-900001")->subtitle(), L::t("cust.colBalance") + " 77.00")
        << "a customer the list does not hold keeps the balance stored with it";
    EXPECT_EQ(square("oc.all")->subtitle(), QString::number(page->state().count));
    EXPECT_EQ(find("oc.cash"), nullptr) << "the cash sale belongs to the sale hub only";
    EXPECT_EQ(page->recentGrid()->squares().size(), 2);
    savePicture("orvane", "hub");
}

TEST_F(OrvaneHub, PictureInArabic)
{
    // Stored under an Arabic name here instead of through seedRecent, so that the picture shows
    // right-to-left text in the squares as well.
    runTask(OrvaneStore::touch({12001, 0, QString::fromUtf8("بقالة النور"), std::nullopt, std::nullopt, 5}, "sale"));
    runTask(OrvaneStore::touch(deviceCustomer, "visit"));
    useLang("ar");
    OrvaneCustomerPage *page = openHub(OJob::sale);
    ASSERT_TRUE(waitUntil([&] { return page->state().count > 0; }));
    ASSERT_TRUE(waitFor("oc.c.12001"));
    savePicture("orvane", "hub");
}

TEST_F(OrvaneHub, AFailedBalanceReadLeavesTheStoredBalancesAndNoCount)
{
    seedRecent();
    // Scripted before the hub opens, so that its first read of the list already fails.
    server.script("Documents/EntryAccountList", Answer::withStatus(500), 5);
    OrvaneCustomerPage *page = openHub(OJob::visit);
    ASSERT_TRUE(waitFor("oc.c.12001"));
    EXPECT_EQ(square("oc.c.12001")->subtitle(), L::t("cust.colBalance") + " 5.00");
    EXPECT_EQ(page->state().count, 0);
    // A failed read leaves the subtitle empty and does not show "0", which would pass for a real
    // count.
    EXPECT_TRUE(square("oc.all")->subtitle().isEmpty());
}

TEST_F(OrvaneHub, TheReceiptJobOpensTheVoucherForTheCustomerAndClosesWithItsText)
{
    seedRecent();
    OrvaneCustomerPage *page = openHub(OJob::take);
    ASSERT_TRUE(waitFor("oc.c.12001"));
    ASSERT_TRUE(click("oc.c.12001"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "tp.page"; }));
    auto *voucher = qobject_cast<TakePayPage *>(top());
    ASSERT_TRUE(voucher);
    // The lines are checked before the account is compared, as the comparison reads through the
    // optional account of the first one.
    ASSERT_TRUE(voucher->state()._lines.first().acc);
    EXPECT_EQ(voucher->state()._lines.first().acc->accountId, 12001);

    // Closed without a result, as when the user leaves. The hub must come back to the top and
    // still be pending, so that the same customer can be chosen again below.
    widgets::pop(voucher);
    ASSERT_TRUE(waitUntil([&] { return top() == page; }));
    EXPECT_FALSE(hub->done()) << "a voucher left without a save keeps the hub open";

    ASSERT_TRUE(click("oc.c.12001"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "tp.page"; }));
    widgets::pop(top(), QStringLiteral("Receipt saved"));
    ASSERT_TRUE(hub->wait());
    EXPECT_EQ(hub->value().toString(), "Receipt saved");
}

TEST_F(OrvaneHub, TheVisitJobOpensTheQuickVisitLogForThePickedCustomer)
{
    openHub(OJob::visit);
    // No recent customers are stored in this test, so the customer is reached through the search
    // list.
    ASSERT_TRUE(click("oc.search"));
    ASSERT_TRUE(waitFor("pick.row.12001"));
    ASSERT_TRUE(click("pick.row.12001"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "vis.page"; }));
    widgets::pop(top(), QStringLiteral("Visit saved"));
    ASSERT_TRUE(hub->wait());
    EXPECT_EQ(hub->value().toString(), "Visit saved");
}

TEST_F(OrvaneHub, TheCashSaleAsksForTheBookAndACancelledChoiceOpensNothing)
{
    OrvaneCustomerPage *page = openHub(OJob::sale);
    ASSERT_TRUE(waitFor("oc.cash")) << "the admin may sell without a customer";
    ASSERT_TRUE(click("oc.cash"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    const auto &asked = dialogs().asked().last();
    EXPECT_EQ(asked.title, L::t("tp.book"));
    EXPECT_EQ(asked.options.size(), 2) << "the demo company's two sale books";
    // An answer without a value stands for cancelling the choice.
    answer();
    // Gives the resumed job a chance to run, so that a page opened by mistake would be on top by
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), page);
    EXPECT_FALSE(hub->done());
}

TEST_F(OrvaneHub, TheSaleBookIsTakenAtOnceOrChosenByNameFirstOfItsName)
{
    signInWithSaleBooks(R"([{"Prop":3,"Name":"Van"}])");
    // runTask can wait for this directly because a single book raises no dialog.
    const std::optional<BookItem> only = runTask(OrvaneJobs::saleBook(top()));
    ASSERT_TRUE(only);
    EXPECT_EQ(only->prop(), 3);
    EXPECT_TRUE(dialogs().asked().isEmpty()) << "one book needs no question";

    signInWithSaleBooks(R"([{"Prop":1,"Name":"Main"},{"Prop":4,"Name":"Van"},{"Prop":5,"Name":"Van"}])");
    // Held as a pending task because it stops at the dialog, which the test itself has to answer
    // before a value exists.
    Pending<std::optional<BookItem>> chosen(OrvaneJobs::saleBook(top()));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().options, (QStringList{"Main", "Van", "Van"}));
    answer(QStringLiteral("Van"));
    ASSERT_TRUE(chosen.wait());
    ASSERT_TRUE(chosen.value());
    // Both books called "Van" are offered, and the answer carries just the name, so the first
    // match is taken: 4 and not 5.
    EXPECT_EQ(chosen.value()->prop(), 4);

    // With no books there is nothing to choose, and the result is empty.
    signInWithSaleBooks("[]");
    EXPECT_FALSE(runTask(OrvaneJobs::saleBook(top())));
}

TEST_F(OrvaneHub, ColumnsFollowTheWindowWidth)
{
    openHub(OJob::visit);
    // The widths sit on both sides of each step: 599 gives two columns and 600 three, 899 still
    // three and 900 four.
    for (const auto &[width, columns] : {std::pair{599, 2}, {600, 3}, {899, 3}, {900, 4}}) {
        host.resize(width, 720);
        QCoreApplication::processEvents();
        EXPECT_EQ(qobject_cast<OrvaneCustomerPage *>(top())->firstGrid()->columns(), columns) << width;
    }
    host.resize(1280, 720);
}

TEST_F(OrvaneHub, TheSaleJobOpensThePointOfSaleForTheCustomerAndClosesWithItsSavedMessage)
{
    seedRecent();
    openHub(OJob::sale);
    ASSERT_TRUE(waitFor("oc.c.12001"));
    ASSERT_TRUE(click("oc.c.12001"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; })) << "two sale books: the user chooses";
    answer(dialogs().asked().last().options.first());
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "pos.page"; }));
    auto *pos = qobject_cast<PosPage *>(top());
    ASSERT_TRUE(pos);
    // The customer is filled in after the page has come up, so it is awaited and not read at once.
    ASSERT_TRUE(waitUntil([&] { return pos->state().customer.has_value(); })) << "the hub's customer is taken";
    EXPECT_EQ(pos->state().customer->accountId, 12001);

    auto *catalogue = find<CatalogView>("pos.items");
    ASSERT_TRUE(catalogue);
    ASSERT_TRUE(waitUntil([&] { return catalogue->catalog()->indexOfMid(1002).isValid(); }));
    const QModelIndex item = catalogue->catalog()->indexOfMid(1002);
    // The tile has to be inside the viewport to receive a mouse click, and its rectangle is taken
    // after the scroll has settled, since scrolling moves it.
    catalogue->scrollTo(item);
    settle();
    // In list mode the click goes to the row's add area, otherwise to the whole tile.
    const QRect tile = catalogue->rectOf(catalogue->listMode() ? CatalogModel::addKey(1002) : CatalogModel::tileKey(1002));
    QTest::mouseClick(catalogue->viewport(), Qt::LeftButton, {}, tile.center());
    ASSERT_TRUE(waitUntil([&] { return pos->state().lines.size() == 1; }));

    ASSERT_TRUE(click("pos.vpay"));
    // The printed copy is looked at and closed; the sale then closes with its message.
    ASSERT_TRUE(waitUntil([&] {
        // This condition also acts: each poll answers a waiting dialog and closes the print page
        // if it is on top, because the sale cannot finish while either is open. It ends when the
        // hub is done.
        if (dialogs().waiting() > 0)
            answer();
        if (top() && top()->objectName() == "prn.page")
            widgets::pop(top());
        return hub->done();
    }, std::chrono::seconds(30)));
    // Exactly one save, however many dialogs were answered along the way.
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1);
    EXPECT_FALSE(hub->value().toString().isEmpty()) << "the hub hands the sale's message to the home";
    EXPECT_EQ(runTask(OrvaneStore::today()).s, 1) << "the today card's tally follows";
}
