/*
 * Tests the state behind the transfer list without a screen, by running its load tasks against the
 * fake server and reading rows, note and busy afterwards. _tab just selects a box and tells
 * whether it changed; _load then fetches the selected one, so the tests call them in that order.
 * The row, store and book texts are checked on small literals, apart from any load.
 */
#include "ui/pages/stock/TransferListState.h"

#include "ui/pages/stock/StockSession.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

TransferRow transferRowOf(const char *json) { return TransferRow(Js::parse(QByteArray(json))); }

class TransferListTest : public StockSessionTest {
protected:
    TransferListState list;
};

TEST_F(TransferListTest, TabsLoadTheirBoxAndAnEmptyOrMissingListBecomesANote)
{
    runTask(list._loadStores());
    EXPECT_EQ(list.stores.value(2), QString::fromUtf8("سيارة التوزيع 1"));
    EXPECT_TRUE(runTask(list._load()));
    EXPECT_FALSE(list.busy);
    EXPECT_FALSE(list.note);
    EXPECT_FALSE(list.rows.isEmpty());
    EXPECT_EQ(server.requestsTo("Mobile/TransferInbox").back().field("box"), "0");

    // False tells the caller that there is nothing to load; true, as on the next line, means that
    // _load should follow.
    EXPECT_FALSE(list._tab(0)) << "the selected tab does not reload";
    ASSERT_TRUE(list._tab(1));
    server.script("Mobile/TransferInbox", fake::Answer::json(R"({"ok":true,"Rows":[]})"));
    EXPECT_TRUE(runTask(list._load()));
    EXPECT_EQ(server.requestsTo("Mobile/TransferInbox").back().field("box"), "1");
    EXPECT_EQ(list.note.value_or(""), L::t("trn.none"));

    server.script("Mobile/TransferInbox", fake::Answer::withStatus(404));
    runTask(list._load());
    EXPECT_EQ(list.note.value_or(""), L::f("svc.serverOld", {L::t("trn.title")}));
    EXPECT_TRUE(list.rows.isEmpty());
    EXPECT_FALSE(list.busy);
}

TEST_F(TransferListTest, OfflineTheListComesFromTheCacheOrTheNoteSaysNothingIsKept)
{
    // This online read is what fills the cache. It covers box 0 alone, so the same rows come back
    // offline while tab 1 has nothing kept.
    runTask(list._load());
    const qsizetype online = list.rows.size();
    AppSession::setOffline(true);
    runTask(list._load());
    EXPECT_EQ(list.rows.size(), online);
    list._tab(1);
    runTask(list._load());
    ASSERT_TRUE(list.note);
    EXPECT_NE(*list.note, L::t("trn.none")) << "the missing cache is told, not an empty list";
}

TEST_F(TransferListTest, AnOlderAnswerDoesNotFillTheList)
{
    const auto ridsOf = [](const TransferListState &state) {
        QList<qint64> rids;
        for (const TransferRow &row : state.rows)
            rids.append(row.rid());
        return rids;
    };
    // Two separate states supply the lists to compare with. If both boxes held the same rows, the
    // last check could not tell which answer had filled the list.
    TransferListState inbox;
    runTask(inbox._load());
    TransferListState outbox;
    outbox._tab(1);
    runTask(outbox._load());
    ASSERT_NE(ridsOf(inbox), ridsOf(outbox)) << "the demo boxes differ";

    // A QCoro task starts running when it is called, so this load has begun for box 0 before the
    // tab changes.
    QCoro::Task<bool> older = list._load();
    list._tab(1);
    EXPECT_TRUE(runTask(list._load()));
    // Finished last on purpose: the older load has to notice that a newer one took over, return
    // false and leave the rows alone.
    EXPECT_FALSE(runTask(std::move(older)));
    EXPECT_EQ(ridsOf(list), ridsOf(outbox)) << "the rows belong to the selected tab";
}

TEST_F(TransferListTest, RowTextsShowStateStoresAndAmounts)
{
    list.stores = {{1, "Main"}, {2, " "}};
    struct Case {
        const char *row;
        // Pending wins over state 3, and the states 0 and 7 give an empty chip instead of a
        // missing text's key.
        QString chip;
    } chips[] = {
        {R"({"IsPending":1,"DState":3})", L::t("trn.pending")},
        {R"({"DState":3})", L::t("trn.st3")},
        {R"({"DState":0})", ""},
        {R"({"DState":7})", ""},
    };
    for (const Case &c : chips)
        EXPECT_EQ(TransferListState::chipText(transferRowOf(c.row)), c.chip) << c.row;

    EXPECT_EQ(list._storeName(1), "Main");
    EXPECT_EQ(list._storeName(2), "2") << "a blank name shows the id";
    EXPECT_EQ(list._storeName(9), "9");
    EXPECT_EQ(list._storeName(0), "");

    // The row has no Num, so the title falls back to Rid 70. WidOut 9 is not among the stores,
    // while WidIn 1 is and shows as Main.
    const TransferRow row = transferRowOf(R"({"Rid":70,"Date":"2026-02-03","WidIn":1,"WidOut":9,"MatCnt":3,)"
                                  R"("TotDelivery":4.5,"Total":12,"IsPost":1})");
    EXPECT_EQ(TransferListState::titleText(row), L::f("trn.rowNo", {"70"})) << "without a number, the id";
    const QString stores = TransferListState::storesText(row, list.stores);
    EXPECT_TRUE(stores.contains(QChar(0x2192))) << "English reads left to right";
    EXPECT_FALSE(stores.contains(QChar(0x2190)));
    EXPECT_TRUE(stores.contains("Main"));
    EXPECT_TRUE(TransferListState::amountsText(row).endsWith(L::t("trn.posted")));
    // Switched after the English checks, because the texts follow the language in force at the
    // call; the same row now gets the arrow to the left.
    runTask(L::setLang("ar"));
    EXPECT_TRUE(TransferListState::storesText(row, list.stores).contains(QChar(0x2190)));
}

TEST_F(TransferListTest, ANewTransferTakesTheChosenBookOrTheFirst)
{
    const QList<BookItem> books = TransferListState::books();
    ASSERT_FALSE(books.isEmpty());
    EXPECT_EQ(books[0].prop(), 17);
    const QList<BookItem> two{BookItem(Js::parse(R"({"Prop":1,"Name":"A"})")),
                              BookItem(Js::parse(R"({"Prop":2,"Name":"B"})"))};
    EXPECT_EQ(TransferListState::bookNamed(two, "B").prop(), 2);
    // No book is called C, so the first one, with Prop 1, is taken.
    EXPECT_EQ(TransferListState::bookNamed(two, "C").prop(), 1);
}

}
