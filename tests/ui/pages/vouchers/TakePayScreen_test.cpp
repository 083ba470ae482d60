/*
 * Works the voucher page through its widgets, found by object name, and checks both what the user
 * sees and what reaches the fake server. A test seeds invoices, opens the page, picks accounts and
 * types amounts, taps save, answers the scripted dialog and then reads the recorded requests.
 * TakePayScreen covers the ordinary form, and TakePayOrvane the collection mode, which can open
 * with a customer already chosen and goes on to the print preview after a save. Answers arrive
 * asynchronously, so steps that depend on one wait for the state or widget it changes.
 */
#include "ui/pages/vouchers/TakePayDriver.h"

#include "core/L.h"
#include "fake_server/Answer.h"
#include "session/AppSession.h"
#include "support/ScreenTest.h"
#include "ui/GhostButton.h"
#include "ui/IcText.h"
#include "ui/pages/sales/PickRow.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui/pages/sales/PrintPreviewState.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

using State = TakePayPageState;

// Seeding is left to each test because some need no invoices. It has to happen before the account
// is picked, since the pick is what loads them.
class TakePayScreen : public TakePayDriver {
protected:
    // Two customers with open invoices: three for the first, one for the second.
    void seedInvoices()
    {
        addInvoice(first, 9002, "2026-02-10", 70);
        addInvoice(first, 9001, "2026-02-01", 120.5);
        addInvoice(first, 9003, "2026-02-20", 30);
        addInvoice(second, 9004, "2026-01-15", 45.25);
    }

    // A receipt of two lines: the first over its two oldest invoices ticked by
    // hand, the second with a typed part of its invoice and a rest.
    void fillByHand()
    {
        pickAccount("tp.cash", 1102, "1102");
        // The predicate reads through _cash, so it relies on the page having a cash box by the
        // time it is first called.
        ASSERT_TRUE(waitUntil([&] { return page->state()._cash->accountId == 1102; }));
        pickAccount("tp.acc.0", first, "C541");
        ASSERT_TRUE(waitUntil([&] { return line(0).allocs.size() == 3; }));
        // Exactly 120.5 + 70, so the two ticks below use up the amount and each invoice is paid in
        // full.
        typeAmount("tp.amount.0", "190.5");
        ASSERT_TRUE(waitFor("tp.inv.chk.0.0"));
        ASSERT_TRUE(click("tp.inv.chk.0.0"));
        // Each tick is awaited before the next, because the share an invoice gets depends on what
        // the earlier ones have left of the amount.
        ASSERT_TRUE(waitUntil([&] { return line(0).allocs[0].on; }));
        ASSERT_TRUE(waitFor("tp.inv.chk.0.1"));
        ASSERT_TRUE(click("tp.inv.chk.0.1"));
        ASSERT_TRUE(waitUntil([&] { return line(0).allocs[1].on; }));
        EXPECT_EQ(line(0).allocs[0].amount, 120.5);
        EXPECT_EQ(line(0).allocs[1].amount, 70);

        ASSERT_TRUE(click("tp.addline"));
        ASSERT_TRUE(waitFor("tp.acc.1"));
        pickAccount("tp.acc.1", second, "C542");
        ASSERT_TRUE(waitUntil([&] { return line(1).allocs.size() == 1; }));
        typeAmount("tp.amount.1", "50");
        // The line has 50 to give but the invoice owes 45.25, so the typed 60 is cut to 45.25 and
        // 4.75 stays as the unallocated rest.
        typeAmount("tp.inv.pay.1.0", "60");
        ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>("tp.inv.pay.1.0")->text() == "45.25"; }))
            << "typing more than the invoice owes is cut to its remainder";
        EXPECT_TRUE(line(1).allocs[0].on);
        settle();
    }

    // Accounts without invoices of their own in the demo company, so the counts of 3 and 1 awaited
    // above are exactly the seeded ones.
    const qint64 first = 12041, second = 12042;
};

}

TEST_F(TakePayScreen, AReceiptOfTwoLinesOverThreeInvoicesIsSavedAndPosted)
{
    seedInvoices();
    // Set before the page opens, so that typing an amount leaves the invoices alone and the ticks
    // in fillByHand decide the allocation.
    allocateByHand();
    openVoucher();
    // Kept from before the save, since the page moves on to the next number afterwards while the
    // dialog must still name this one.
    const QString number = page->state()._number;
    fillByHand();
    // 190.50 on the first line and 50 on the second; the total follows the typed amounts,
    // including the part that lies on no invoice.
    EXPECT_EQ(textOf("tp.total"), "240.50");
    server.clearRequests();

    ASSERT_TRUE(click("tp.save"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    const ScriptedDialogs::Asked asked = dialogs().asked().last();
    EXPECT_EQ(asked.kind, "ask");
    EXPECT_EQ(asked.title, L::t("done"));
    EXPECT_EQ(asked.body, L::f("tp.savedNo", {number, L::t("tp.posted")}));
    EXPECT_EQ(asked.yes, L::t("prn.print"));
    EXPECT_EQ(asked.no, L::t("ok"));
    // Declines the print offer. The page then stays on top and starts a fresh voucher, which the
    // last checks of this test look at.
    answer(false);
    settle();

    const auto saves = server.requestsTo("Documents/SaveDataTakePay");
    ASSERT_EQ(saves.size(), 1u);
    const QJsonObject body = saves[0].json();
    EXPECT_EQ(body.value("GetAcc181").toInt(), 1102);
    const QJsonArray lines = body.value("Lines").toArray();
    ASSERT_EQ(lines.size(), 4);
    // The lines in sending order. Invoice 0 stands for the rest of the second line, 50 - 45.25 =
    // 4.75, booked on the account without an invoice.
    const struct {
        qint64 account, invoice;
        double amount;
    } expected[] = {{first, 9001, 120.5}, {first, 9002, 70}, {second, 9004, 45.25}, {second, 0, 4.75}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject l = lines[i].toObject();
        EXPECT_EQ(l.value("GetAccount").toInteger(), expected[i].account) << i;
        EXPECT_EQ(l.value("GetInvIID").toInteger(), expected[i].invoice) << i;
        EXPECT_DOUBLE_EQ(l.value("GetTotal").toDouble(), expected[i].amount) << i;
    }
    EXPECT_EQ(server.countOf("Documents/PostTakePay"), 1);
    EXPECT_EQ(top(), page) << "no preview without asking for it";
    ASSERT_TRUE(waitUntil([&] { return page->state()._number != number; })) << "the next number";
    EXPECT_EQ(page->state()._lines.size(), 1);
    EXPECT_EQ(textOf("tp.acc.0"), L::t("tp.pickCustAcc"));
    EXPECT_EQ(textOf("tp.total"), "0.00");
}

TEST_F(TakePayScreen, WhileASaveRunsTheButtonRestsAndASecondTapSavesNothingMore)
{
    openVoucher();
    pickAccount("tp.acc.0", second, "C542");
    typeAmount("tp.amount.0", "20");
    // The one-second delay keeps the save in flight long enough for the second tap to land while
    // it is still running.
    server.script("Documents/SaveDataTakePay", fake::Answer::delayed(1000));
    ASSERT_TRUE(click("tp.save"));
    auto *save = find<QAbstractButton>("tp.save");
    EXPECT_FALSE(save->isEnabled()) << "drawn resting while the server is asked";
    // Clicks the button object itself. QAbstractButton::click() does nothing on a disabled button,
    // so the resting state is what holds the count of saves at one.
    page->findChild<QAbstractButton *>("tp.save")->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(false);
    settle();
    EXPECT_EQ(server.countOf("Documents/SaveDataTakePay"), 1);
    EXPECT_TRUE(find<QAbstractButton>("tp.save")->isEnabled());
}

TEST_F(TakePayScreen, PicturesOfAVoucherWithAllocations)
{
    seedInvoices();
    allocateByHand();
    // The language is set before each opening so the page is built in it. No voucher is saved
    // here, so the seeded invoices are still open in the second pass.
    for (const QString lang : {"ar", "en"}) {
        useLang(lang);
        openVoucher();
        fillByHand();
        // The first line's invoices in view, the second line's below them.
        find<QScrollArea>("tp.scroll")->ensureWidgetVisible(find<QWidget>("tp.inv.pay.0.2"), 0, 40);
        savePicture("sales", "voucher");
        widgets::pop(page);
        ASSERT_TRUE(opened->wait());
    }
}

TEST_F(TakePayScreen, OpenInvoicesThatCannotBeLoadedSaySoOnTheLine)
{
    openVoucher();
    // Scripted before the pick because choosing the account is what requests the list; the page
    // itself opens normally.
    server.script("Documents/TakePayInvoiceList", fake::Answer::withStatus(500), 10);
    pickAccount("tp.acc.0", first, "C541");
    ASSERT_TRUE(waitUntil([&] { return textOf("tp.inv.sum.0") == L::t("tp.inv.fail"); }));
    EXPECT_TRUE(line(0).allocs.isEmpty());
}

namespace {

// One customer's collection in the Orvane mode, opened as the receipt job opens it.
TEST_F(TakePayScreen, AmountsTypedIntoThePayBoxesByHandAreAllocatedWholeAndTicksKeepTheKeyboard)
{
    seedInvoices();
    allocateByHand();
    openVoucher();
    pickAccount("tp.cash", 1102, "1102");
    ASSERT_TRUE(waitUntil([&] { return page->state()._cash->accountId == 1102; }));
    pickAccount("tp.acc.0", first, "C541");
    ASSERT_TRUE(waitUntil([&] { return line(0).allocs.size() == 3; }));
    // A second line below: the keys a rebuilt box loses would land on its account button.
    ASSERT_TRUE(click("tp.addline"));
    ASSERT_TRUE(waitFor("tp.acc.1"));
    // Less than the 220.50 owed on the three invoices, so the boxes share out 150: 100, then 45,
    // then the 5 that remain for the tick.
    typeAmount("tp.amount.0", "150");

    ASSERT_TRUE(waitFor("tp.inv.pay.0.0"));
    // The pointer is kept to tell the same box from a rebuilt one of the same name: a replacement
    // would not be the widget that holds the focus.
    QWidget *pay = find("tp.inv.pay.0.0");
    ASSERT_TRUE(type("tp.inv.pay.0.0", "100"));
    EXPECT_EQ(QApplication::focusWidget(), pay) << "the pay box kept the keyboard";
    ASSERT_TRUE(type("tp.inv.pay.0.1", "45"));
    EXPECT_EQ(line(0).allocs[0].amount, 100);
    EXPECT_EQ(line(0).allocs[1].amount, 45);
    EXPECT_EQ(find<QLineEdit>("tp.inv.pay.0.1")->text(), "45");

    auto *tick = find<QCheckBox>("tp.inv.chk.0.2");
    // With 145 of 150 already allocated, ticking the invoice of 30 pays just 5 of it. The row must
    // update in place, so the same check box is expected afterwards, still focused.
    ASSERT_TRUE(clickThrough(tick));
    EXPECT_TRUE(line(0).allocs[2].on);
    EXPECT_EQ(line(0).allocs[2].amount, 5) << "what the line has left";
    EXPECT_EQ(QApplication::focusWidget(), tick) << "the tick box kept the keyboard";
    EXPECT_EQ(find<QCheckBox>("tp.inv.chk.0.2"), tick);

    server.clearRequests();
    ASSERT_TRUE(click("tp.save"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(false);
    settle();
    const auto saves = server.requestsTo("Documents/SaveDataTakePay");
    ASSERT_EQ(saves.size(), 1u);
    const QJsonArray lines = saves[0].json().value("Lines").toArray();
    // 100 + 45 + 5 is the whole 150, so no line without an invoice follows, unlike a receipt whose
    // amount exceeds its allocations.
    ASSERT_EQ(lines.size(), 3) << "every dinar on an invoice, nothing left over";
    const struct {
        qint64 invoice;
        double amount;
    } expected[] = {{9001, 100}, {9002, 45}, {9003, 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].toObject().value("GetInvIID").toInteger(), expected[i].invoice) << i;
        EXPECT_DOUBLE_EQ(lines[i].toObject().value("GetTotal").toDouble(), expected[i].amount) << i;
    }
}

TEST_F(TakePayScreen, ASaveRightAfterTheBookChangesWaitsForThatBooksNumber)
{
    QJsonObject &company = *server.companyOf("demo");
    // QJsonObject::value returns a copy, so the extended array has to be written back to the
    // company for the server to offer the new book.
    QJsonArray books = company.value("Books").toArray();
    books.append(QJsonObject{{"Prop", 18}, {"Tp", 7}, {"Name", "Branch receipts"}});
    company["Books"] = books;
    // Signing in again after the change gives the page a session made when the book already
    // existed.
    signInAs("admin", "1234");
    openVoucher();
    pickAccount("tp.cash", 1102, "1102");
    ASSERT_TRUE(waitUntil([&] { return page->state()._cash->accountId == 1102; }));
    pickAccount("tp.acc.0", second, "C542");
    typeAmount("tp.amount.0", "20");
    const qint64 before = page->state()._prop;
    // Guards the later check on 18, which would prove nothing if the page had started on that
    // book.
    ASSERT_NE(before, 18);

    // Scripted after the page has its first number, so the delay falls on the request made by the
    // change of book and opens a window in which the save can be tapped.
    server.script("Documents/GetMaxNumTakePay", fake::Answer::delayed(1500));
    ASSERT_TRUE(click("tp.book"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(QStringLiteral("Branch receipts"));
    settle();
    EXPECT_EQ(textOf("tp.book"), "Branch receipts");
    // The label already shows the new book while its number is still on the way. A save in this
    // state is refused with a message, since it could pair one book with the other's number.
    EXPECT_TRUE(page->state()._numberPending);
    ASSERT_TRUE(click("tp.save"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().body, L::t("tp.numberWait"));
    answer();
    EXPECT_EQ(server.countOf("Documents/SaveDataTakePay"), 0) << "nothing sent under the old book's number";

    ASSERT_TRUE(waitUntil([&] { return !page->state()._numberPending; }));
    EXPECT_EQ(page->state()._prop, 18) << "book and number change together";
    // Read again after the wait: the voucher sent below must carry both book 18 and this number.
    const QString number = page->state()._number;
    ASSERT_TRUE(click("tp.save"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(false);
    settle();
    const auto saves = server.requestsTo("Documents/SaveDataTakePay");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].json().value("GetPropID").toInteger(), 18);
    EXPECT_EQ(saves[0].json().value("GetPnum").toString(), number);
}

// Gives the first customer three invoices worth 220.50 and a balance of 250 before each test. The
// 29.50 between them is what a receipt for the whole balance leaves without an invoice.
class TakePayOrvane : public TakePayScreen {
protected:
    // Returns once the late answers are in: the balance has gone from the handed-over 0 to 250,
    // and the invoices, cash box and number are there. Tests about the loading itself open the
    // page on their own instead.
    void openCollection()
    {
        // The job hands over the balance it last knew; the screen asks again.
        page = new TakePayPage(7, Picked{first, 541, QStringLiteral("C541 — shop"), std::nullopt, std::nullopt, 0},
                               true);
        opened.emplace(open(page));
        ASSERT_TRUE(waitUntil([&] {
            const State &s = page->state();
            return s._lines.first().acc->balance == 250 && s._lines.first().allocs.size() == 3 && s._cash
                   && !s._number.isEmpty();
        }));
        settle();
        ASSERT_TRUE(waitFor("tp.vlast"));
    }

    // Changes the server's data, so it has to run before the page asks for the balance. The
    // customer and the array are both copies and are written back in turn; an unknown aid changes
    // nothing.
    void setBalance(qint64 aid, double balance)
    {
        QJsonObject &company = *server.companyOf("demo");
        QJsonArray customers = company.value("Customers").toArray();
        for (qsizetype i = 0; i < customers.size(); ++i) {
            QJsonObject c = customers[i].toObject();
            if (c.value("Aid").toInteger() == aid) {
                c["Balance"] = balance;
                customers[i] = c;
            }
        }
        company["Customers"] = customers;
    }

    void SetUp() override
    {
        TakePayScreen::SetUp();
        seedInvoices();
        setBalance(first, 250);
    }
};

}

TEST_F(TakePayOrvane, QuickAmountsSettleTheOldestInvoicesAndTheSavePrintsAndCloses)
{
    openCollection();
    EXPECT_EQ(textOf("tp.vbal"), "250.00");
    EXPECT_EQ(textOf("tp.vall"), L::t("oh.allBal"));
    EXPECT_EQ(textOf("tp.vlast"), L::f("oh.lastInv", {"30.00"})) << "the newest open invoice";
    EXPECT_TRUE(find<QWidget>("tp.vbox")) << "the book's cash box, not a button";
    EXPECT_FALSE(find<QWidget>("tp.cash"));

    // The button supplies an amount, not an invoice: 30 is what the newest invoice owes, yet it
    // goes to the oldest one, so a single row appears.
    ASSERT_TRUE(click("tp.vlast"));
    ASSERT_TRUE(waitUntil([&] { return textOf("tp.vlast").startsWith("✓ "); }));
    EXPECT_EQ(find<QLineEdit>("tp.amount.0")->text(), "30");
    EXPECT_FALSE(textOf("tp.vall").startsWith("✓ "));
    ASSERT_TRUE(waitFor("tp.vinv.0"));
    EXPECT_FALSE(find<QWidget>("tp.vinv.1")) << "30 settles the oldest invoice only";

    // The mark for the whole balance tolerates less than a cent: 250.004 still counts as 250 and
    // 250.01 does not. The last entry puts 250 back in the field for the save that follows.
    const struct {
        QString typed;
        bool wholeBalance;
    } typed[] = {{"250.004", true}, {"250.01", false}, {"250", true}};
    for (const auto &c : typed) {
        typeAmount("tp.amount.0", c.typed);
        settle();
        EXPECT_EQ(textOf("tp.vall").startsWith("✓ "), c.wholeBalance) << c.typed.toStdString();
    }
    ASSERT_TRUE(waitFor("tp.vinv.2"));

    const QString number = page->state()._number;
    server.clearRequests();
    // Compared after the save to show that no dialog was raised on the way to the preview.
    const qsizetype asked = dialogs().asked().size();
    ASSERT_TRUE(click("tp.vsave"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "prn.page"; }));
    EXPECT_EQ(dialogs().asked().size(), asked) << "the collection asks nothing";
    const auto saves = server.requestsTo("Documents/SaveDataTakePay");
    ASSERT_EQ(saves.size(), 1u);
    const QJsonArray lines = saves[0].json().value("Lines").toArray();
    ASSERT_EQ(lines.size(), 4) << "three invoices oldest first and the rest";
    // 250 less the 120.5, 70 and 30 of the three invoices.
    EXPECT_DOUBLE_EQ(lines[3].toObject().value("GetTotal").toDouble(), 29.5);
    EXPECT_FALSE(opened->done()) << "the screen waits for the preview";
    auto *preview = qobject_cast<PrintPreviewPage *>(top());
    ASSERT_TRUE(preview);
    EXPECT_GT(preview->state().args.docId, 0) << "the server's copy, by its id";
    EXPECT_FALSE(preview->state().args.localDoc);
    EXPECT_FALSE(preview->state().args.direct) << "no printer set up";
    ASSERT_TRUE(waitUntil([&] { return preview->state().gen == 1 && !preview->state().busy; }));

    widgets::pop(preview);
    // The page delivers its result only after the preview is closed, and that result is the text
    // naming the saved voucher.
    ASSERT_TRUE(opened->wait());
    EXPECT_EQ(opened->value().toString(), L::f("oh.receiptSaved", {number})) << "the saved voucher's number";
}

TEST_F(TakePayOrvane, AnswersArrivingWhileTheAmountIsTypedKeepTheFieldAndWhatIsInIt)
{
    // Holds back the account answers so that they arrive after the amount is typed. openCollection
    // would not do here, as it waits for them first.
    server.script("Documents/EntryAccountList", fake::Answer::delayed(800), 4);
    page = new TakePayPage(7, Picked{first, 541, QStringLiteral("C541 — shop"), std::nullopt, std::nullopt, 0}, true);
    opened.emplace(open(page));
    ASSERT_TRUE(waitFor("tp.amount.0"));
    // Kept for comparison: a rebuilt field could show the same 40 and still have lost the cursor
    // and focus.
    auto *field = find<QLineEdit>("tp.amount.0");
    ASSERT_TRUE(type("tp.amount.0", "40"));
    // Both late answers must be in before the field is checked, otherwise the test would pass
    // without having seen the refresh.
    ASSERT_TRUE(waitUntil([&] { return page->state()._lines.first().acc->balance == 250 && page->state()._cash; }));
    settle();
    EXPECT_EQ(find<QLineEdit>("tp.amount.0"), field) << "the field was built again under the typing";
    EXPECT_EQ(field->text(), "40");
    EXPECT_EQ(textOf("tp.vbal"), "250.00");
}

TEST_F(TakePayOrvane, AFailedPostIsAWarningAndTheReceiptStillPrintsAndCloses)
{
    openCollection();
    ASSERT_TRUE(click("tp.vall"));
    // Only posting fails; the save before it succeeds. That is why one warning is shown and the
    // flow then continues to the preview and the usual closing text.
    server.script("Documents/PostTakePay", fake::Answer::withStatus(500));
    const QString number = page->state()._number;
    ASSERT_TRUE(click("tp.vsave"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().kind, "message");
    EXPECT_EQ(dialogs().asked().last().title, L::t("warn"));
    EXPECT_NE(dialogs().asked().last().body, L::t("tp.posted"));
    answer();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PrintPreviewPage *>(top()); }));
    auto *preview = qobject_cast<PrintPreviewPage *>(top());
    ASSERT_TRUE(waitUntil([&] { return preview->state().gen == 1 && !preview->state().busy; }));
    widgets::pop(preview);
    ASSERT_TRUE(opened->wait());
    EXPECT_EQ(opened->value().toString(), L::f("oh.receiptSaved", {number})) << "saved, though not posted";
}

TEST_F(TakePayOrvane, PicturesOfACollection)
{
    for (const QString lang : {"ar", "en"}) {
        useLang(lang);
        openCollection();
        // 250 covers the three invoices, so the row with index 2 appears and the picture shows the
        // full allocation.
        ASSERT_TRUE(click("tp.vall"));
        ASSERT_TRUE(waitFor("tp.vinv.2"));
        settle();
        savePicture("orvane", "receipt");
        widgets::pop(page);
        // Waits until the popped page has finished, since the next pass puts a new page and a new
        // pending result in the same members.
        ASSERT_TRUE(opened->wait());
    }
}

TEST_F(TakePayOrvane, WithoutACustomerNoQuickAmountsAndTheSaveRefusesAndAPickedBoxReplacesItsButton)
{
    // Scripted before the page is made, because the cash box comes from the book's defaults.
    // Without them the page offers the account button in its place.
    server.script("Mobile/BookDefaults", fake::Answer::withStatus(500), 10);
    page = new TakePayPage(7, std::nullopt, true);
    opened.emplace(open(page));
    // Waits for the number alone; _cash stays empty here until an account is picked.
    ASSERT_TRUE(waitUntil([&] { return !page->state()._number.isEmpty(); }));
    ASSERT_TRUE(waitFor("tp.cash")) << "no cash box from the book";
    EXPECT_EQ(textOf("tp.vbal"), "0.00");
    EXPECT_FALSE(find<QWidget>("tp.vall"));
    EXPECT_FALSE(find<QWidget>("tp.vlast"));

    pickAccount("tp.cash", 1102, "1102");
    ASSERT_TRUE(waitFor("tp.vbox"));
    EXPECT_FALSE(find<QWidget>("tp.cash"));
    EXPECT_TRUE(textOf("tp.vbox").contains("1102"));

    // The cash box is chosen by now, so the refusal concerns the missing customer line. The screen
    // stays open afterwards for it to be filled in.
    ASSERT_TRUE(click("tp.vsave"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().body, L::t("tp.needLine"));
    answer();
    settle();
    EXPECT_FALSE(opened->done());
}

TEST_F(TakePayOrvane, ACollectionFromACustomerMadeOnTheDeviceSaysItIsNotOnTheServerYet)
{
    // Negative ids belong to a customer made on the device, which the server could not match, so
    // the save has to stop before any request.
    page = new TakePayPage(7, Picked{-1000007, -2000007, QStringLiteral("New shop"), std::nullopt, std::nullopt, 0}, true);
    opened.emplace(open(page));
    // With the number and cash box present, neither of them can be the reason for the refusal
    // checked below.
    ASSERT_TRUE(waitUntil([&] { return !page->state()._number.isEmpty() && page->state()._cash; }));
    ASSERT_TRUE(type("tp.amount.0", "40"));
    ASSERT_TRUE(click("tp.vsave"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().body, L::t("tp.custNotSent"));
    answer();
    settle();
    EXPECT_EQ(server.countOf("Documents/SaveDataTakePay"), 0);
    EXPECT_FALSE(opened->done());
}
