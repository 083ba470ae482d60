/*
 * Plays the account statement page as a user would: pick an account, run the statement, send its
 * summary, print it or open the document of one line. Dialogs are answered through the driver's
 * reply, in the order in which they appear, and the requests the server received show what was
 * sent. The account picked and the account last run are two different things here, and several
 * tests check which of them an action uses. A page opened with an account runs its statement by
 * itself, while a page without one waits for the run button.
 */
#include "ui/pages/sales/LedgerPage.h"

#include "core/Fmt.h"
#include "fake_server/Answer.h"
#include "net/Api.h"
#include "net/LedgerResponse.h"
#include "session/AppSession.h"
#include "support/FakeClock.h"
#include "ui/IcText.h"
#include "ui/LineButton.h"
#include "ui/pages/sales/AccountPickerPage.h"
#include "ui/pages/sales/CustomersPage.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui/pages/sales/PrintPreviewState.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"
#include "ui_kit/Sym.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

class LedgerScreen : public StockScreenTest {
protected:
    void openStatement(LedgerState::Args args)
    {
        // No click on the run button is needed, because the account in the arguments starts the
        // run. Rows stay unset until a run has finished, so the wait asks for them as well as for
        // an idle page.
        page = show(new LedgerPage(args));
        ASSERT_TRUE(waitUntil([this] { return page->state().rows && !page->state().busy; }));
    }
    QString foot(const char *id) const { return control<IcText>(page, id)->source(); }
    int waSent() const { return server.countOf("Accounts/WaSendText"); }
    // Picks the account in the picker the account button opens.
    void pickAccount(qint64 aid)
    {
        test_support::click(control<QWidget>(page, "led.acc"));
        // The picker opens and fills over several turns of the event loop, so the test waits first
        // for the page and then for the row.
        ASSERT_TRUE(waitUntil([this] { return qobject_cast<AccountPickerPage *>(top()); }));
        const QString row = QStringLiteral("pick.row.%1").arg(aid);
        ASSERT_TRUE(waitFor(row));
        click(row);
        // Waits for both the return to the statement and the new account id, so a caller can use
        // the id at once. Picking does not run the statement.
        ASSERT_TRUE(waitUntil([this, aid] { return top() == page && page->state().aid == aid; }));
    }

    // Fixes today's date, which ends the default range: a statement opened without dates runs from
    // 2026-01-01 to 2026-03-14, and the tests compare with these dates.
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30))};
    QPointer<LedgerPage> page;
};

}

TEST_F(LedgerScreen, AGroupStatementOverItsSubAccountsWithTheServersTotals)
{
    for (const char *lang : {"en", "ar"}) {
        useLang(lang);
        openStatement({.aid = 1200, .accName = L::t("cust.title")});
        EXPECT_EQ(server.requestsTo("Accounts/LedgerExpandAccount").back().field("aid"), "1200");
        // Copied before the test sends its own query below, because back() gives whichever request
        // came last.
        const QJsonObject sent = server.requestsTo("Accounts/LedgerRows").back().json();
        EXPECT_EQ(sent.value("Aids").toArray().size(), 60) << "every customer under the group";
        EXPECT_EQ(sent.value("FromDate").toString(), "2026-01-01");
        QList<qint64> aids;
        for (const auto &aid : sent.value("Aids").toArray())
            aids << aid.toInteger();
        // Asks again for the same accounts and dates, to have the server's totals to compare with
        // the footer instead of sums worked out in the test.
        const auto reply = runTask(Api::ledgerRows(aids, "2026-01-01", "2026-03-14", false));
        ASSERT_TRUE(reply);
        EXPECT_EQ(foot("led.debits"), L::t("led.debit") + Fmt::n(reply->debits()));
        EXPECT_EQ(foot("led.credits"), L::t("led.credit") + Fmt::n(reply->credits()));
        EXPECT_EQ(foot("led.balance"), L::t("led.balance") + Fmt::n(reply->balance()));
        auto *list = control<GridList>(page, "led.list");
        // The total is the last of the statement's rows, not a separate footer, so its index comes
        // from the row count.
        const int last = int(page->state().rows->size()) - 1;
        const QList<GridCell> total = list->rows().cells(last);
        EXPECT_EQ(total[0].span, 4) << "the server's total line runs under four columns";
        EXPECT_EQ(list->rows().ground(last), QColor::fromRgba(0xFFFFD700));
        EXPECT_EQ(list->rows().cells(0)[1].texts[0].icon, Sym::printer) << "a sale the admin may print";
        list->scrollToBottom();
        savePicture("sales", "ledger");
        // Removes the page and carries out its deletion before the next language, so that the
        // second round starts without the first page.
        widgets::pop(page);
        flushDeletes();
    }
}

TEST_F(LedgerScreen, TheSummaryGoesWithItsRunAndIsRefusedAfterAnotherAccountIsPickedUntilItIsRun)
{
    openStatement({.aid = 12002, .accName = QStringLiteral("Noor Shop"), .mobile = QStringLiteral("0501112233")});
    test_support::click(control<QWidget>(page, "led.wa"));
    // The first reply fills in the number and the second one, below, takes the result message. The
    // spaces around the number are there on purpose: the server must receive it without them.
    const auto prompt = reply(QVariant(" 0509990000 "));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->fieldId, "led.wato");
    EXPECT_EQ(prompt->prompt.initial, "0501112233");
    const auto result = reply();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title, L::t("wa.title"));
    ASSERT_EQ(waSent(), 1);
    const QJsonObject sent = server.requestsTo("Accounts/WaSendText").back().json();
    EXPECT_EQ(sent.value("to").toString(), "0509990000");
    EXPECT_EQ(sent.value("text").toString(), *page->state().summary());
    // Kept to show that picking another account leaves the old totals on the page.
    const QString firstBalance = foot("led.balance");

    pickAccount(12005);
    EXPECT_EQ(control<LineButton>(page, "led.acc")->text(), page->state().accName);
    EXPECT_EQ(foot("led.balance"), firstBalance) << "nothing changes until the next run";
    test_support::click(control<QWidget>(page, "led.wa"));
    // The page now names account 12005 while the totals belong to 12002, so sending is refused
    // until a run brings them together. The count of sent messages stays at 1.
    const auto refused = reply();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->body, L::t("led.waNeedRun"));
    EXPECT_EQ(waSent(), 1) << "no other account's name with these totals";

    test_support::click(control<QWidget>(page, "led.print"));
    // Printing is not refused here, unlike the summary, because it uses the title and query kept
    // from the last run. The reply picks the design by the text shown for it, so the text has to
    // match an option exactly.
    const auto design = reply(QVariant(QString::fromUtf8("★ كشف حساب تفصيلي")));
    ASSERT_TRUE(design);
    EXPECT_EQ(design->options.size(), 2);
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<PrintPreviewPage *>(top()); }));
    // A reference into the preview's state, so the checks on it come before the preview is popped
    // and deleted.
    const PrintPreviewArgs &printed = qobject_cast<PrintPreviewPage *>(top())->state().args;
    EXPECT_EQ(printed.title, L::t("led.title") + ": Noor Shop") << "the statement printed is the last run's";
    EXPECT_EQ(printed.reportId, 20);
    EXPECT_EQ(printed.query, page->state().payload);
    widgets::pop(top());
    flushDeletes();

    test_support::click(control<QWidget>(page, "led.run"));
    ASSERT_TRUE(waitUntil([this] { return page->state().rows && !page->state().busy; }));
    // An account without sub-accounts is sent as a list of one, here 12005 alone.
    EXPECT_EQ(server.requestsTo("Accounts/LedgerRows").back().json().value("Aids").toArray(), QJsonArray{12005});
    test_support::click(control<QWidget>(page, "led.wa"));
    // Two replies again, first the number and then the result. With the statement run for the new
    // account, the second message goes out and starts with that account's name.
    ASSERT_TRUE(reply(QVariant("0509990000")));
    ASSERT_TRUE(reply());
    ASSERT_EQ(waSent(), 2);
    EXPECT_TRUE(server.requestsTo("Accounts/WaSendText").back().json().value("text").toString().startsWith(
        page->state().accName + "\n"));
}

TEST_F(LedgerScreen, AnInvoiceLineAsksThenOpensItsDocumentInThePreview)
{
    openStatement({.aid = 12002});
    auto *list = control<GridList>(page, "led.list");
    settle();
    // The first line of this statement is an invoice the admin may print, so tapping it asks a
    // question and the answer true opens the preview.
    ASSERT_TRUE(tapRow(list, "led.row.0"));
    const auto asked = reply(true);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, L::t("led.printInv"));
    const LedgerRow &row = page->state().rows->at(0);
    EXPECT_EQ(asked->body, L::t("led.printInvAsk") + "\n" + LedgerState::documentOf(row));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<PrintPreviewPage *>(top()); }));
    const PrintPreviewArgs &printed = qobject_cast<PrintPreviewPage *>(top())->state().args;
    EXPECT_EQ(printed.docId, row.getIID());
    EXPECT_EQ(printed.tp, 22);
    // One document is printed by its id and type. The query is filled only when a whole statement
    // is printed, as in the test of the summary.
    EXPECT_FALSE(printed.query);
}

TEST_F(LedgerScreen, WithoutAnAccountOrAServerTheStatementSaysWhy)
{
    page = show(new LedgerPage);
    EXPECT_EQ(control<LineButton>(page, "led.acc")->text(), L::t("led.pickAcc"));
    settle();
    EXPECT_FALSE(control<QWidget>(page, "led.empty")->isVisible()) << "an empty grid until a run";
    // Run and print are refused for different reasons: a run needs an account, a print needs a
    // finished run.
    test_support::click(control<QWidget>(page, "led.run"));
    auto said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->body, L::t("led.needAcc"));
    test_support::click(control<QWidget>(page, "led.print"));
    said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->body, L::t("led.printNeedRun"));

    pickAccount(12003);
    // The account is picked while still online and the connection is dropped afterwards, so the
    // refusal can only come from being offline. The count of 0 shows that neither refused run
    // reached the server.
    AppSession::setOffline(true);
    test_support::click(control<QWidget>(page, "led.run"));
    said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->body, L::t("led.onlineOnly"));
    EXPECT_EQ(server.countOf("Accounts/LedgerRows"), 0);
}

TEST_F(LedgerScreen, NoStatementDesignsSaySoAndTheNextPrintAsksAgain)
{
    openStatement({.aid = 12002});
    // An empty list of designs must not be remembered as the answer. The second click therefore
    // has to send the request again, which makes two in all.
    server.script("Reports/List", fake::Answer::json(R"({"ok":true,"List":[]})"));
    test_support::click(control<QWidget>(page, "led.print"));
    const auto said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->body, L::t("led.noReports"));
    test_support::click(control<QWidget>(page, "led.print"));
    ASSERT_TRUE(reply());
    EXPECT_EQ(server.countOf("Reports/List"), 2);
}

TEST_F(LedgerScreen, ACustomerTapOpensItsStatement)
{
    auto *customers = show(new CustomersPage);
    ASSERT_TRUE(waitUntil([&] { return !customers->state().busy && !customers->state().rows.isEmpty(); }));
    settle();
    auto *list = control<GridList>(customers, "cust.list");
    const QRect name = list->cellRectOfKey("cust.row.12002", 0);
    ASSERT_FALSE(name.isEmpty());
    // The grid has no widget for a single row, so the test clicks the viewport at the centre of
    // the name cell. The settle above comes first so that the cell has its place before the
    // rectangle is read.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, name.center());
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<LedgerPage *>(top()); }));
    page = qobject_cast<LedgerPage *>(top());
    EXPECT_EQ(page->state().aid, 12002);
    // Index 1 has to be the tapped customer 12002, since the name is taken by position while the
    // tap went by key.
    EXPECT_EQ(page->state().accName, CustomersState::nameOf(customers->state().rows[1]));
    ASSERT_TRUE(waitUntil([this] { return page->state().rows && !page->state().busy; }));
}
