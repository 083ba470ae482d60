/*
 * Drives the transfer list page the way a user does, with clicks, keys and scripted server
 * answers, and checks the cards, the note and the page on top of the stack. The fixture lets the
 * sync go quiet and then counts inbox reads from zero, so a test can tell a reload from a repaint.
 * openList puts up a page and waits for its one read. From there the tests act on controls found
 * by name and wait until the read count, the top page or the busy flag says the work is done.
 */
#include "ui/pages/stock/TransferListPage.h"

#include "net/Js.h"
#include "net/LoginResponse.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"
#include "ui/pages/stock/TransferListModel.h"
#include "ui/pages/stock/TransferListView.h"
#include "ui/pages/stock/TransferPage.h"
#include "ui/widgets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

class TransferListPageTest : public StockScreenTest {
protected:
    void SetUp() override
    {
        StockScreenTest::SetUp();
        // The cache warm-up after the sign-in reads the boxes too; the list's reads are counted alone.
        quietSync();
        // Taken after the sync is quiet, because the tests compare loads() with absolute counts:
        // one warm-up read left in would make the opening count as 2 instead of 1.
        before = server.countOf("Mobile/TransferInbox");
    }

    // A failed ASSERT_TRUE leaves just this helper, not the test that called it, so the lines
    // after a call still run when the page did not load.
    void openList()
    {
        // Read before the page exists, since showing the page is what starts the load. The count
        // alone would be reached while the answer is still on its way, so busy must have dropped
        // as well.
        const int start = loads();
        page = show(new TransferListPage);
        ASSERT_TRUE(waitUntil([this, start] { return loads() == start + 1 && !page->state().busy; }));
    }

    int loads() const { return server.countOf("Mobile/TransferInbox") - before; }
    // Looks at the recorded requests without subtracting the warm-up, so it tells something about
    // the page only after one of its own loads has been waited for. With no request recorded,
    // back() would have nothing to return.
    QString lastBox() const { return server.requestsTo("Mobile/TransferInbox").back().field("box"); }
    // Whether the transfer is one of the list's cards.
    bool listed(qint64 rid) const { return page->list()->transfers()->rowOf(rid) >= 0; }
    // The cards are painted and have no label to ask, so the text is taken from the card's data.
    QString chipOf(qint64 rid) const { return page->list()->cardOf(rid).chip; }
    // Taps the transfer's card where the user would, scrolled into view first.
    bool tapRow(qint64 rid) const
    {
        TransferListView *list = page->list();
        const int row = list->transfers()->rowOf(rid);
        if (row < 0)
            return false;
        // The scroll has to come first and take effect before the rectangle is asked for: a row
        // outside the window has an empty one, and the tap would then report false.
        list->scrollTo(list->transfers()->index(row));
        settle();
        const QRect place = list->rectOf(QStringLiteral("trn.row.%1").arg(rid));
        if (place.isEmpty())
            return false;
        // The rectangle is in the viewport's coordinates, and in a Qt scroll area it is the
        // viewport that receives the mouse.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        return true;
    }
    QString note() const { return control<IcText>(page, "trn.note")->source(); }

    // The signed-in session with these transfer books in its menu.
    void useBooks(const QJsonArray &books)
    {
        // Takes the current session's own answer apart, swaps the transfer books and signs in
        // again with the result, so the rest of the session's data stays as it was.
        QJsonObject answer = QJsonDocument::fromJson(AppSession::current()->js.encode()).object();
        QJsonObject menu = answer.value("Menu").toObject();
        menu["Transfer"] = books;
        // value() handed out a copy, so the changed menu has to be put back; otherwise the sign-in
        // would carry the old books.
        answer["Menu"] = menu;
        AppSession::signIn(LoginResponse(Js::parse(QJsonDocument(answer).toJson())), "demo", "admin", false);
    }

    // Becomes null by itself when the page is deleted, which the picture test relies on after
    // closing it.
    QPointer<TransferListPage> page;
    int before = 0;
};

}

TEST_F(TransferListPageTest, TheTabsShowTheirOwnTransfersAndOnlyAnotherTabOrTheRefreshReloads)
{
    openList();
    EXPECT_EQ(lastBox(), "0") << "the inbox first";
    for (qint64 rid : {7002, 7004, 7006})
        EXPECT_TRUE(listed(rid)) << rid;
    EXPECT_FALSE(listed(7001)) << "sent by the user, so in the outbox";
    EXPECT_EQ(chipOf(7006), L::t("trn.pending")) << "pending whatever its state";
    EXPECT_TRUE(page->list()->cardOf(7006).pending);
    EXPECT_EQ(chipOf(7002), L::t("trn.st3"));
    EXPECT_FALSE(page->list()->cardOf(7002).pending);
    EXPECT_EQ(page->header()->title(), L::t("trn.title"));

    test_support::click(control<QWidget>(page, "trn.tab0"));
    // A click that does nothing gives no event to wait for, so the flag and the count are read
    // right away.
    EXPECT_FALSE(page->state().busy) << "the selected tab does not load again";
    EXPECT_EQ(loads(), 1);
    test_support::click(control<QWidget>(page, "trn.tab1"));
    ASSERT_TRUE(waitUntil([this] { return loads() == 2 && !page->state().busy; }));
    EXPECT_EQ(lastBox(), "1");
    EXPECT_TRUE(listed(7001));
    EXPECT_FALSE(listed(7002)) << "the inbox's rows are gone";

    // The refresh stays on the selected tab, so the third read asks for box 1 again; going back to
    // the first tab makes the fourth read and asks for box 0.
    test_support::click(control<QWidget>(page, "trn.refresh"));
    ASSERT_TRUE(waitUntil([this] { return loads() == 3 && !page->state().busy; }));
    EXPECT_EQ(lastBox(), "1");
    test_support::click(control<QWidget>(page, "trn.tab0"));
    ASSERT_TRUE(waitUntil([this] { return loads() == 4 && !page->state().busy; }));
    EXPECT_EQ(lastBox(), "0");
}

TEST_F(TransferListPageTest, ARowOpensItsTransferAndTheListReloadsWhenItCloses)
{
    openList();
    ASSERT_TRUE(tapRow(7004));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<TransferPage *>(top()) != nullptr; }));
    auto *opened = qobject_cast<TransferPage *>(top());
    EXPECT_EQ(opened->state().docId, 7004);
    ASSERT_TRUE(waitUntil([opened] { return opened->state().loaded; }));
    widgets::pop(opened);
    // Nothing was saved in the opened transfer and the list still reads again: one read from
    // opening, the second from the close. The opened page is not touched after the pop, as it may
    // be deleted.
    ASSERT_TRUE(waitUntil([this] { return top() == page && loads() == 2 && !page->state().busy; }));
    EXPECT_TRUE(listed(7004));
}

TEST_F(TransferListPageTest, TheKeyboardReachesTheCardsAndEnterOpensOne)
{
    openList();
    // Qt gives a widget the keyboard focus only in the active window, so without this hasFocus()
    // would not become true.
    ASSERT_TRUE(test_support::activate(page));
    page->list()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([this] { return page->list()->hasFocus() && page->list()->currentIndex().isValid(); }));
    // Taking the focus makes the first card current, so one step down lands on row 1, the row
    // compared below.
    test_support::press(page->window(), Qt::Key_Down);
    test_support::press(page->window(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<TransferPage *>(top()) != nullptr; }));
    ASSERT_GE(page->state().rows.size(), 2);
    EXPECT_EQ(qobject_cast<TransferPage *>(top())->state().docId, page->state().rows.at(1).rid());
    widgets::pop(top());
    ASSERT_TRUE(waitUntil([this] { return top() == page && !page->state().busy; }));
}

TEST_F(TransferListPageTest, ANewTransferUsesTheOnlyBookOrTheOneChosenAndACancelledChoiceOpensNothing)
{
    openList();
    test_support::click(control<QWidget>(page, "trn.new"));
    // With a single book in the menu no question comes up; the new transfer opens at once with
    // document id 0 and that book's Prop.
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<TransferPage *>(top()) != nullptr; }));
    auto *fresh = qobject_cast<TransferPage *>(top());
    EXPECT_EQ(fresh->state().docId, 0);
    EXPECT_EQ(fresh->state().openProp, 17);
    ASSERT_TRUE(waitUntil([fresh] { return fresh->state().loaded; }));
    EXPECT_TRUE(fresh->state().title.endsWith(QString::fromUtf8("مناقلة مخزنية"))) << "named after its book";
    widgets::pop(fresh);
    ASSERT_TRUE(waitUntil([this] { return top() == page && !page->state().busy; }));

    // The page stays open across this sign-in, so the choice below also shows that the books are
    // read at the tap and not kept from the opening.
    useBooks(QJsonArray{QJsonObject{{"Prop", 17}, {"Name", "Vans"}}, QJsonObject{{"Prop", 18}, {"Name", "Shops"}}});
    test_support::click(control<QWidget>(page, "trn.new"));
    // Without an argument reply() cancels the choice and returns what was asked, so both the
    // question and the effect of the cancel can be checked.
    const auto cancelled = reply();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind, "choose");
    EXPECT_EQ(cancelled->title, L::t("trn.pickBook"));
    EXPECT_EQ(cancelled->options, QStringList({"Vans", "Shops"}));
    EXPECT_EQ(top(), page) << "nothing opens";

    test_support::click(control<QWidget>(page, "trn.new"));
    ASSERT_TRUE(reply(QStringLiteral("Shops")));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<TransferPage *>(top()) != nullptr; }));
    EXPECT_EQ(qobject_cast<TransferPage *>(top())->state().openProp, 18);
}

TEST_F(TransferListPageTest, AnEmptyTabAServerWithoutTheListAndAMissingCacheShowANote)
{
    // Scripted before the page is shown, because the opening read is the one that must get the
    // empty list.
    server.script("Mobile/TransferInbox", fake::Answer::json(R"({"ok":true,"Rows":[]})"));
    openList();
    EXPECT_EQ(note(), L::t("trn.none"));

    server.script("Mobile/TransferInbox", fake::Answer::withStatus(404));
    test_support::click(control<QWidget>(page, "trn.refresh"));
    ASSERT_TRUE(waitUntil([this] { return loads() == 2 && !page->state().busy; }));
    EXPECT_EQ(note(), L::f("svc.serverOld", {L::t("trn.title")}));

    AppSession::setOffline(true);
    test_support::click(control<QWidget>(page, "trn.tab1"));
    // Offline the wait goes by the selected tab and not by the read count, since no new request
    // can be expected at the server.
    ASSERT_TRUE(waitUntil([this] { return page->state().tabIndex == 1 && !page->state().busy; }));
    EXPECT_FALSE(note().isEmpty());
    EXPECT_NE(note(), L::t("trn.none")) << "nothing kept offline is told as such";
    EXPECT_TRUE(control<QWidget>(page, "trn.note")->isVisible());
}

TEST_F(TransferListPageTest, ALostSessionReturnsToLogin)
{
    openList();
    server.dropSessions();
    // Dropping the sessions alone would leave room for a new sign-in behind the scenes, so up to
    // five sign-ins are refused as well.
    server.script("Mobile/Login", fake::Answer::refusal("no"), 5);
    test_support::click(control<QWidget>(page, "trn.refresh"));
    ASSERT_TRUE(waitUntil([this] { return top() && top()->objectName() == "login"; }));
    EXPECT_FALSE(AppSession::hasSession());
}

TEST_F(TransferListPageTest, AnInboxOfTwoThousandTransfersOpensWithEveryCardReachableAndNoWidgetPerRow)
{
    constexpr int count = 2000;
    QJsonArray rows;
    // The differing divisors mix states 1 to 6, posted and pending rows, so the cards are not all
    // alike.
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"Rid", 20000 + i}, {"Num", QStringLiteral("T-%1").arg(i)}, {"Date", "2026-02-03"},
                                {"FUser", "Ali"}, {"TUser", "Omar"}, {"MatCnt", 1 + i % 9}, {"WidOut", 1},
                                {"WidIn", 2}, {"DState", 1 + i % 6}, {"IsPost", i % 2}, {"IsPending", i % 7 == 0},
                                {"Total", 10.5 * i}, {"TotDelivery", i % 4}});
    const QByteArray answer = QJsonDocument(QJsonObject{{"ok", true}, {"Rows", rows}}).toJson(QJsonDocument::Compact);
    server.script("Mobile/TransferInbox", fake::Answer::json(answer.toStdString()));
    openList();
    ASSERT_EQ(page->list()->transfers()->rowCount(), count);
    // The limit is a tenth of the row count, so even one widget for every ten rows would fail.
    EXPECT_LT(page->findChildren<QWidget *>().size(), 200) << "the cards are painted, not built";

    // The last row has id 21999 and number T-1999. Its card data can be read while its rectangle
    // is still empty, and tapRow then scrolls it into view.
    const qint64 last = 20000 + count - 1;
    EXPECT_TRUE(page->list()->rectOf(QStringLiteral("trn.row.%1").arg(last)).isEmpty()) << "far below the window";
    EXPECT_EQ(page->list()->cardOf(last).title, L::f("trn.rowNo", {QStringLiteral("T-%1").arg(count - 1)}));
    ASSERT_TRUE(tapRow(last));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<TransferPage *>(top()) != nullptr; }));
    EXPECT_EQ(qobject_cast<TransferPage *>(top())->state().docId, last);
    widgets::pop(top());
    ASSERT_TRUE(waitUntil([this] { return top() == page && !page->state().busy; }));
}

TEST_F(TransferListPageTest, Pictures)
{
    for (const char *lang : {"ar", "en"}) {
        // Set before the page is built, so the page comes up in this language.
        useLang(lang);
        openList();
        savePicture("stock", "transfers");
        // The old page has to be off the stack and its deletion carried out before the next round
        // puts a new one into the same pointer.
        widgets::pop(page);
        ASSERT_TRUE(waitUntil([this] { return page.isNull() || top() != page; }));
        flushDeletes();
    }
}
