#include "ui/pages/stock/TransferListPage.h"

#include "net/Js.h"
#include "net/LoginResponse.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/StatusChip.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"
#include "ui/pages/stock/TransferPage.h"
#include "ui/widgets.h"
#include "ui_kit/CoatCard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
        before = server.countOf("Mobile/TransferInbox");
    }

    void openList()
    {
        const int start = loads();
        page = show(new TransferListPage);
        ASSERT_TRUE(waitUntil([this, start] { return loads() == start + 1 && !page->state().busy; }));
    }

    int loads() const { return server.countOf("Mobile/TransferInbox") - before; }
    QString lastBox() const { return server.requestsTo("Mobile/TransferInbox").back().field("box"); }
    QWidget *row(qint64 rid) const { return page->findChild<QWidget *>(QStringLiteral("trn.row.%1").arg(rid)); }
    QString note() const { return control<IcText>(page, "trn.note")->source(); }

    // The signed-in session with these transfer books in its menu.
    void useBooks(const QJsonArray &books)
    {
        QJsonObject answer = QJsonDocument::fromJson(AppSession::current()->js.encode()).object();
        QJsonObject menu = answer.value("Menu").toObject();
        menu["Transfer"] = books;
        answer["Menu"] = menu;
        AppSession::signIn(LoginResponse(Js::parse(QJsonDocument(answer).toJson())), "demo", "admin", false);
    }

    QPointer<TransferListPage> page;
    int before = 0;
};

}

TEST_F(TransferListPageTest, TheTabsShowTheirOwnTransfersAndOnlyAnotherTabOrTheRefreshReloads)
{
    openList();
    EXPECT_EQ(lastBox(), "0") << "the inbox first";
    for (qint64 rid : {7002, 7004, 7006})
        EXPECT_NE(row(rid), nullptr) << rid;
    EXPECT_EQ(row(7001), nullptr) << "sent by the user, so in the outbox";
    EXPECT_EQ(control<StatusChip>(page, "trn.state.7006")->text(), L::t("trn.pending")) << "pending whatever its state";
    EXPECT_EQ(control<StatusChip>(page, "trn.state.7002")->text(), L::t("trn.st3"));
    EXPECT_EQ(page->header()->title(), L::t("trn.title"));

    test_support::click(control<QWidget>(page, "trn.tab0"));
    EXPECT_FALSE(page->state().busy) << "the selected tab does not load again";
    EXPECT_EQ(loads(), 1);
    test_support::click(control<QWidget>(page, "trn.tab1"));
    ASSERT_TRUE(waitUntil([this] { return loads() == 2 && !page->state().busy; }));
    EXPECT_EQ(lastBox(), "1");
    EXPECT_NE(row(7001), nullptr);
    EXPECT_EQ(row(7002), nullptr) << "the inbox's rows are gone";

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
    test_support::click(row(7004));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<TransferPage *>(top()) != nullptr; }));
    auto *opened = qobject_cast<TransferPage *>(top());
    EXPECT_EQ(opened->state().docId, 7004);
    ASSERT_TRUE(waitUntil([opened] { return opened->state().loaded; }));
    widgets::pop(opened);
    ASSERT_TRUE(waitUntil([this] { return top() == page && loads() == 2 && !page->state().busy; }));
    EXPECT_NE(row(7004), nullptr);
}

TEST_F(TransferListPageTest, ANewTransferUsesTheOnlyBookOrTheOneChosenAndACancelledChoiceOpensNothing)
{
    openList();
    test_support::click(control<QWidget>(page, "trn.new"));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<TransferPage *>(top()) != nullptr; }));
    auto *fresh = qobject_cast<TransferPage *>(top());
    EXPECT_EQ(fresh->state().docId, 0);
    EXPECT_EQ(fresh->state().openProp, 17);
    ASSERT_TRUE(waitUntil([fresh] { return fresh->state().loaded; }));
    EXPECT_TRUE(fresh->state().title.endsWith(QString::fromUtf8("مناقلة مخزنية"))) << "named after its book";
    widgets::pop(fresh);
    ASSERT_TRUE(waitUntil([this] { return top() == page && !page->state().busy; }));

    useBooks(QJsonArray{QJsonObject{{"Prop", 17}, {"Name", "Vans"}}, QJsonObject{{"Prop", 18}, {"Name", "Shops"}}});
    test_support::click(control<QWidget>(page, "trn.new"));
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
    server.script("Mobile/TransferInbox", fake::Answer::json(R"({"ok":true,"Rows":[]})"));
    openList();
    EXPECT_EQ(note(), L::t("trn.none"));

    server.script("Mobile/TransferInbox", fake::Answer::withStatus(404));
    test_support::click(control<QWidget>(page, "trn.refresh"));
    ASSERT_TRUE(waitUntil([this] { return loads() == 2 && !page->state().busy; }));
    EXPECT_EQ(note(), L::f("svc.serverOld", {L::t("trn.title")}));

    AppSession::setOffline(true);
    test_support::click(control<QWidget>(page, "trn.tab1"));
    ASSERT_TRUE(waitUntil([this] { return page->state().tabIndex == 1 && !page->state().busy; }));
    EXPECT_FALSE(note().isEmpty());
    EXPECT_NE(note(), L::t("trn.none")) << "nothing kept offline is told as such";
    EXPECT_TRUE(control<QWidget>(page, "trn.note")->isVisible());
}

TEST_F(TransferListPageTest, ALostSessionReturnsToLogin)
{
    openList();
    server.dropSessions();
    server.script("Mobile/Login", fake::Answer::refusal("no"), 5);
    test_support::click(control<QWidget>(page, "trn.refresh"));
    ASSERT_TRUE(waitUntil([this] { return top() && top()->objectName() == "login"; }));
    EXPECT_FALSE(AppSession::hasSession());
}

TEST_F(TransferListPageTest, Pictures)
{
    for (const char *lang : {"ar", "en"}) {
        useLang(lang);
        openList();
        savePicture("stock", "transfers");
        widgets::pop(page);
        ASSERT_TRUE(waitUntil([this] { return page.isNull() || top() != page; }));
        flushDeletes();
    }
}
