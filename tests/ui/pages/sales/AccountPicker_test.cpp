#include "data/Data.h"
#include "fake_server/Answer.h"
#include "net/Api.h"
#include "core/Crash.h"
#include "core/Fmt.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "ui/BoxRorod.h"
#include "ui/CatChip.h"
#include "ui/pages/sales/AccountPickerPage.h"
#include "ui/pages/sales/PickRow.h"
#include "ui/pages/sales/SalesShell.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::waitUntil;

namespace {

class AccountPicker : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        test_support::useLook("en", "teal");
        const auto reply = runTask(Api::login("demo", "admin", "1234", QString()));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, "demo", "admin", false);
    }
    void TearDown() override
    {
        SalesShell::loginRoute = nullptr;
        FakeServerTest::TearDown();
    }

    AccountPickerPage *open(AccountPickerState::Args args)
    {
        page = std::make_unique<AccountPickerPage>(std::move(args));
        page->resize(560, 760);
        page->show();
        return page.get();
    }
    AccountPickerPage *openCustomers(qint64 tp = 22)
    {
        return open({.kind = "cust", .tp = tp, .title = L::t("pos.pickCust")});
    }
    bool settled() const { return !page->state().busy; }

    // Queues a credit sale of the customer, as a save made offline would.
    void queueSale(qint64 account, double net)
    {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = "invoice";
        op.tp = 22;
        op.payloadJson = QStringLiteral(R"({"GetCSAID":%1,"GetTotalNet":%2,"GetHowBill":2})").arg(account).arg(net);
        op.createdAt = Clock::now();
        runTask(LocalStore::enqueue(op));
    }

    // The field carries the test key.
    QLineEdit *searchField() const { return page->findChild<QLineEdit *>("pick.search"); }
    QList<PickRow *> rows() const { return page->findChildren<PickRow *>(); }
    PickRow *row(qint64 aid) const { return page->findChild<PickRow *>(QStringLiteral("pick.row.%1").arg(aid)); }

    void submit(const QString &text)
    {
        QLineEdit *field = searchField();
        ASSERT_TRUE(field);
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::unique_ptr<AccountPickerPage> page;
};

}

TEST_F(AccountPicker, ListsTheCustomerDirectoryAndHandsBackTheTappedRow)
{
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    EXPECT_EQ(rows().size(), AccountPickerState::shownRows) << "60 customers, 30 rows";
    PickRow *first = row(12001);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->balanceText(), "-1,500.00");
    EXPECT_TRUE(first->row().phone.has_value());
    EXPECT_EQ(first->row().customerId, 501);

    auto done = page->result();
    QTest::mouseClick(row(12002), Qt::LeftButton);
    const std::optional<Picked> picked = runTask(std::move(done));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->accountId, 12002);
    EXPECT_DOUBLE_EQ(picked->balance, -1420.81);
}

TEST_F(AccountPicker, TheCloseButtonGivesNothing)
{
    openCustomers();
    auto done = page->result();
    QTest::mouseClick(page->findChild<QWidget *>("pick.close"), Qt::LeftButton);
    EXPECT_FALSE(runTask(std::move(done)));
}

TEST_F(AccountPicker, ASubmittedSearchShowsItsFirst30AndTypingAloneSearchesNothing)
{
    openCustomers(23);
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    const int asked = server.countOf("Documents/AccountList");
    QLineEdit *field = searchField();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->hasFocus()) << "the field is focused when the page opens";
    QTest::keyClicks(field, "C55");
    QCoreApplication::processEvents();
    EXPECT_EQ(server.countOf("Documents/AccountList"), asked);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return settled() && rows().size() == 10; }));
    EXPECT_TRUE(row(12055));
    EXPECT_EQ(server.requestsTo("Documents/AccountList").back().field("tp"), "22")
        << "a sales return reads the directory of sales";

    submit("C5");
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    EXPECT_EQ(rows().size(), 30);
}

TEST_F(AccountPicker, TheListRememberedOnlineIsShownAtOnceAndReplacedWithoutABusyMark)
{
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    page.reset();

    server.script("Documents/AccountList", fake::Answer::delayed(200));
    const int before = server.countOf("Documents/AccountList");
    openCustomers();
    EXPECT_EQ(rows().size(), 30) << "before any reading";
    EXPECT_FALSE(page->state().busy);
    EXPECT_FALSE(page->findChild<QWidget *>("pick.busy")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Documents/AccountList") == before + 1; }));
    EXPECT_FALSE(page->state().busy) << "no busy mark while the fresh list comes";
    ASSERT_TRUE(waitUntil([&] { return page->state().generation == 1 && rows().size() == 30 && settled(); }));
}

TEST_F(AccountPicker, OfflineBalancesCarryTheQueueAndAreMarkedApproximate)
{
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    page.reset();
    AppSession::setOffline(true);
    queueSale(12003, 100);

    EXPECT_TRUE(AccountPickerState({.kind = "cust"}).remembered().isEmpty()) << "nothing remembered is shown offline";
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    const double listed = -1500.0 + (2 * 7919 % 500000) / 100.0;
    EXPECT_EQ(row(12003)->balanceText(), "≈ " + Fmt::n(listed + 100));
    EXPECT_EQ(row(12001)->balanceText(), "≈ -1,500.00") << "rows no document touches are marked too";
    auto done = page->result();
    QTest::mouseClick(row(12003), Qt::LeftButton);
    const auto picked = runTask(std::move(done));
    ASSERT_TRUE(picked);
    EXPECT_NEAR(picked->balance, listed + 100, 1e-9) << "the adjusted balance is the one handed back";

    for (const char *lang : {"ar", "en"}) {
        test_support::useLook(lang, "teal");
        openCustomers();
        page->setLayoutDirection(L::dir());
        ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
        test_support::saveShot(page.get(), QStringLiteral("screen-sales-picker-%1").arg(lang));
    }
}

TEST_F(AccountPicker, ASearchThatLosesTheServerOnTheWayShowsItsCachedBalancesAsApproximate)
{
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    queueSale(12001, 40);
    server.script("Documents/AccountList", fake::Answer::resetBeforeHeaders(), 4);
    Crash::run(page->search(QString()), "test");
    ASSERT_TRUE(waitUntil([&] { return settled() && AppSession::offline(); }));
    ASSERT_TRUE(row(12001));
    EXPECT_EQ(row(12001)->balanceText(), "≈ -1,460.00");
}

TEST_F(AccountPicker, EntryAccountsByScope)
{
    open({.kind = "entry", .tp = 22, .scope = 4, .title = L::t("tp.partyAcc"), .showScopes = true});
    auto *suppliers = page->findChild<CatChip *>("pick.scope.4");
    auto *customers = page->findChild<CatChip *>("pick.scope.3");
    ASSERT_TRUE(suppliers && customers);
    EXPECT_TRUE(suppliers->selected());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(server.requestsTo("Documents/EntryAccountList").back().field("opt"), "4");
    for (const PickRow *shown : rows()) {
        EXPECT_EQ(shown->row().customerId, 0);
        EXPECT_TRUE(shown->row().name.contains(" — "));
        EXPECT_FALSE(shown->row().phone);
    }

    const int asked = server.countOf("Documents/EntryAccountList");
    QTest::mouseClick(suppliers, Qt::LeftButton);
    EXPECT_EQ(server.countOf("Documents/EntryAccountList"), asked) << "the current scope does nothing";
    QTest::mouseClick(customers, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Documents/EntryAccountList") > asked && settled(); }));
    EXPECT_EQ(server.requestsTo("Documents/EntryAccountList").back().field("opt"), "3");
    EXPECT_TRUE(customers->selected());
    EXPECT_FALSE(suppliers->selected());

    page.reset();
    open({.kind = "entry", .tp = 22, .scope = 0, .title = L::t("tp.cashDebit"), .showScopes = true});
    for (const char *id : {"pick.scope.3", "pick.scope.4", "pick.scope.1"})
        EXPECT_FALSE(page->findChild<CatChip *>(id)->selected()) << id;
}

TEST_F(AccountPicker, FailuresEndTheSearchQuietlyAndALostSessionGoesToTheLogin)
{
    AppSession::setOffline(true);
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_TRUE(rows().isEmpty()) << "nothing cached";
    EXPECT_TRUE(page->findChild<QWidget *>("pick.none"));

    AppSession::setOffline(false);
    QWidget *routed = nullptr;
    SalesShell::loginRoute = [&](QWidget *from) { routed = from; };
    server.dropSessions();
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return routed != nullptr; }));
    EXPECT_EQ(routed, page.get());
    EXPECT_FALSE(AppSession::hasSession());
}
