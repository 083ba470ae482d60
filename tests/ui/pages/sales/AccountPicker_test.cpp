/*
 * Drives the account picker as a user would, against a fake server: it opens over the top page, is
 * searched, and ends with a tapped row, the close button or a lost session. The fixture keeps the
 * picker's pending answer beside a guarded pointer to its page; settled() tells that no reading is
 * under way, and outcome() collects the chosen account or nothing. Row checks wait for settled(),
 * except where remembered rows must be there at once. The tests of adjusted balances read the
 * directory online first, so that a cached copy exists when the server is gone.
 */
#include "data/Data.h"
#include "core/Clock.h"
#include "core/L.h"
#include "data/LocalStore.h"
#include "data/PendingOp.h"
#include "fake_server/Answer.h"
#include "core/Crash.h"
#include "core/Fmt.h"
#include "session/AppSession.h"
#include "support/ScreenTest.h"
#include "ui/CatChip.h"
#include "ui/PageStack.h"
#include "ui/pages/sales/AccountPickerPage.h"
#include "ui/pages/sales/PickRow.h"
#include "ui/widgets.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using test_support::Pending;
using test_support::runTask;

namespace {

class AccountPicker : public test_support::ScreenTest {
protected:
    // Opens the picker over the top page as a screen does; the page, or null.
    AccountPickerPage *open(AccountPickerState::Args args)
    {
        picking.emplace(AccountPickerPage::pick(top(), std::move(args)));
        // pick() has to push its page before it returns, because top() is read again here. The
        // cast gives null when some other page is on top.
        page = qobject_cast<AccountPickerPage *>(top());
        return page;
    }
    AccountPickerPage *openCustomers(qint64 tp = 22)
    {
        return open({.kind = "cust", .tp = tp, .title = L::t("pos.pickCust")});
    }
    // Closes the page with the close button; what the picker handed back.
    std::optional<Picked> closePage()
    {
        click("pick.close");
        return outcome();
    }
    std::optional<Picked> outcome()
    {
        EXPECT_TRUE(picking && picking->wait());
        // Carries out deletions that were posted for later, so that the guarded page pointer is
        // already null when a test checks it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Nothing is returned both for a picker closed without a choice and for one that never
        // finished; the expectation above tells the two apart.
        return picking && picking->done() ? picking->value() : std::nullopt;
    }
    // False when the page is gone as well as while it is reading. It can still be true from an
    // earlier list, so tests that start a new reading also wait for a sign of the new one.
    bool settled() const { return page && !page->state().busy; }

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
        // Real key events are sent because the Return key, not a change of the text, is what
        // starts a search.
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::optional<Pending<std::optional<Picked>>> picking;
    // Turns null by itself when the page is deleted, which is how the tests see that it has
    // closed.
    QPointer<AccountPickerPage> page;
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

    QTest::mouseClick(row(12002), Qt::LeftButton);
    const std::optional<Picked> picked = outcome();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->accountId, 12002);
    // The demo balances start at -1500 for customer 12001, and the next one is 79.19 higher: -1500
    // + 79.19 = -1420.81.
    EXPECT_DOUBLE_EQ(picked->balance, -1420.81);
    EXPECT_FALSE(page) << "the page went with its row";
}

TEST_F(AccountPicker, TheCloseButtonGivesNothing)
{
    openCustomers();
    // The page is closed without waiting for its list, so a reading may still be under way when
    // the picker has to finish.
    EXPECT_FALSE(closePage());
    EXPECT_FALSE(page);
}

TEST_F(AccountPicker, ASubmittedSearchShowsItsFirst30AndTypingAloneSearchesNothing)
{
    openCustomers(23);
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    const int asked = server.countOf("Documents/AccountList");
    QLineEdit *field = searchField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->window()->focusWidget(), field) << "the field is focused when the page opens";
    QTest::keyClicks(field, "C55");
    // Gives any request that typing might have started a chance to go out before the count is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.countOf("Documents/AccountList"), asked);
    QTest::keyClick(field, Qt::Key_Return);
    // Customer 12001 is C501, so the 60 customers run to C560 and "C55" fits the ten from C550 to
    // C559. Row 12055 is C555.
    ASSERT_TRUE(waitUntil([&] { return settled() && rows().size() == 10; }));
    EXPECT_TRUE(row(12055));
    EXPECT_EQ(server.requestsTo("Documents/AccountList").back().field("tp"), "22")
        << "a sales return reads the directory of sales";

    // "C5" fits all 60 customers, so this result is cut to the 30 rows shown at most.
    submit("C5");
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    EXPECT_EQ(rows().size(), 30);
}

TEST_F(AccountPicker, TheListRememberedOnlineIsShownAtOnceAndReplacedWithoutABusyMark)
{
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    closePage();

    // The delay leaves time to look at the remembered rows before the fresh answer replaces them.
    server.script("Documents/AccountList", fake::Answer::delayed(200));
    const int before = server.countOf("Documents/AccountList");
    openCustomers();
    EXPECT_EQ(rows().size(), 30) << "before any reading";
    EXPECT_FALSE(page->state().busy);
    EXPECT_FALSE(page->findChild<QWidget *>("pick.busy")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Documents/AccountList") == before + 1; }));
    EXPECT_FALSE(page->state().busy) << "no busy mark while the fresh list comes";
    // Both lists have 30 rows, so the row count cannot tell them apart; the generation shows that
    // the fresh one has arrived.
    ASSERT_TRUE(waitUntil([&] { return page->state().generation == 1 && rows().size() == 30 && settled(); }));
}

TEST_F(AccountPicker, OfflineBalancesCarryTheQueueAndAreMarkedApproximate)
{
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    closePage();
    AppSession::setOffline(true);
    queueSale(12003, 100);

    EXPECT_TRUE(AccountPickerState({.kind = "cust"}).remembered().isEmpty()) << "nothing remembered is shown offline";
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    // This repeats the demo server's figure for the third customer: 2 * 7919 = 15838, which is
    // 158.38, so -1341.62 is listed. The queued sale of 100 raises it to -1241.62.
    const double listed = -1500.0 + (2 * 7919 % 500000) / 100.0;
    EXPECT_EQ(row(12003)->balanceText(), "≈ " + Fmt::n(listed + 100));
    EXPECT_EQ(row(12001)->balanceText(), "≈ -1,500.00") << "rows no document touches are marked too";
    QTest::mouseClick(row(12003), Qt::LeftButton);
    const auto picked = outcome();
    ASSERT_TRUE(picked);
    EXPECT_NEAR(picked->balance, listed + 100, 1e-9) << "the adjusted balance is the one handed back";

    for (const char *lang : {"ar", "en"}) {
        useLang(lang);
        openCustomers();
        ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
        savePicture("sales", "picker");
        closePage();
    }
}

TEST_F(AccountPicker, ASearchThatLosesTheServerOnTheWayShowsItsCachedBalancesAsApproximate)
{
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled() && !rows().isEmpty(); }));
    queueSale(12001, 40);
    // Four resets are scripted so that repeated tries fail too. The sale above was queued while
    // online, and it only counts once the search has fallen back to the cache: -1500 + 40 = -1460.
    server.script("Documents/AccountList", fake::Answer::resetBeforeHeaders(), 4);
    Crash::run(page->search(QString()), "test");
    // The page was already settled before this search, so the wait also asks for the switch to
    // offline.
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
    // Entry rows are accounts, not customers: they have no customer id and no phone, and their
    // name is two parts joined by a dash.
    for (const PickRow *shown : rows()) {
        EXPECT_EQ(shown->row().customerId, 0);
        EXPECT_TRUE(shown->row().name.contains(" — "));
        EXPECT_FALSE(shown->row().phone);
    }

    const int asked = server.countOf("Documents/EntryAccountList");
    QTest::mouseClick(suppliers, Qt::LeftButton);
    EXPECT_EQ(server.countOf("Documents/EntryAccountList"), asked) << "the current scope does nothing";
    QTest::mouseClick(customers, Qt::LeftButton);
    // settled() may still hold from the suppliers' list, so the wait also needs a request beyond
    // the earlier count.
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Documents/EntryAccountList") > asked && settled(); }));
    EXPECT_EQ(server.requestsTo("Documents/EntryAccountList").back().field("opt"), "3");
    EXPECT_TRUE(customers->selected());
    EXPECT_FALSE(suppliers->selected());

    closePage();
    // Scope 0 matches none of the three chips, so none of them may look selected.
    open({.kind = "entry", .tp = 22, .scope = 0, .title = L::t("tp.cashDebit"), .showScopes = true});
    for (const char *id : {"pick.scope.3", "pick.scope.4", "pick.scope.1"})
        EXPECT_FALSE(page->findChild<CatChip *>(id)->selected()) << id;
}

TEST_F(AccountPicker, FailuresEndTheSearchQuietlyAndALostSessionGoesToTheLogin)
{
    AppSession::setOffline(true);
    openCustomers();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    // This test has read no directory online before going offline, so the cache has nothing to
    // give and the empty note must show.
    EXPECT_TRUE(rows().isEmpty()) << "nothing cached";
    EXPECT_TRUE(page->findChild<QWidget *>("pick.none"));

    closePage();

    AppSession::setOffline(false);
    server.dropSessions();
    openCustomers();
    // outcome() also checks that the picker finished: a lost session must end the waiting caller,
    // not leave it hanging.
    EXPECT_FALSE(outcome()) << "the page went without a row";
    EXPECT_FALSE(AppSession::hasSession());
    ASSERT_EQ(widgets::appNav()->pages().size(), 1) << "nothing of the lost session stays behind the login";
    EXPECT_EQ(top()->objectName(), "login");
}
