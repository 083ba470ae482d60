/*
 * Checks DailyMovesState without its page: the period it opens on, the request it sends, the
 * grouping of documents into lines, and the list it builds offline. _load() fills moves, from the
 * server when online and from the local queue when offline, and _items() then turns them into
 * title lines, each followed by its documents. The clock is set to 5 January 2026, which decides
 * what counts as today.
 */
#include "ui/pages/sales/DailyMovesState.h"

#include "core/Clock.h"
#include "data/LocalStore.h"
#include "data/PendingOp.h"
#include "fake_server/Answer.h"
#include "session/AppSession.h"
#include "support/FakeClock.h"
#include "ui/pages/stock/StockSession.h"
#include "ui_kit/C.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

class DailyMovesStateTest : public StockSessionTest {
protected:
    // The payload is left empty, so whatever the list shows of a queued document must come from
    // the other fields: the description, the total and the time of creation.
    void queue(const QString &kind, qint64 tp, double total, const QDateTime &at)
    {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = kind;
        op.tp = tp;
        op.payloadJson = "{}";
        op.descr = kind + " queued";
        op.total = total;
        op.createdAt = at;
        runTask(LocalStore::enqueue(op));
    }

    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(16, 45))};
};

}

TEST_F(DailyMovesStateTest, OpensOnTodayAndReadsTheUsersBranchForThePeriod)
{
    DailyMovesState s;
    EXPECT_EQ(s.from, QDate(2026, 1, 5));
    EXPECT_EQ(s.to, s.from);
    EXPECT_FALSE(s.loaded);
    runTask(s._load());
    const auto sent = server.requestsTo("Home/DailyMoves").back();
    EXPECT_EQ(sent.field("fromDate"), "2026-01-05");
    EXPECT_EQ(sent.field("toDate"), "2026-01-05");
    EXPECT_TRUE(s.loaded);
    EXPECT_EQ(s.moves.size(), 2) << "the demo's sales of the 5th";
}

TEST_F(DailyMovesStateTest, DeletedDocumentsAreDroppedAndTypesGroupWhereTheyFirstOccur)
{
    server.script("Home/DailyMoves", fake::Answer::json(R"({"ok":true,"Rows":[
        {"Tp":22,"TypeName":"Sale","Num":"1","Net":100},
        {"Tp":7,"TypeName":"Receipt","Num":"9","Net":40},
        {"Tp":22,"TypeName":"Sale","Num":"2","Net":50.5},
        {"Tp":22,"TypeName":"Sale","Num":"3","Net":999,"IsDelete":true},
        {"Tp":8,"Net":10},
        {"Tp":22,"TypeName":"Sale","Num":"4","Net":1}]})"));
    DailyMovesState s;
    runTask(s._load());
    // Six rows are sent and one is deleted, which leaves five: 100 + 40 + 50.5 + 10 + 1 = 201.5.
    ASSERT_EQ(s.moves.size(), 5);
    EXPECT_DOUBLE_EQ(s.total(), 201.5) << "the deleted sale counts nowhere";
    const QList<DailyMovesState::Line> lines = s._items();
    struct Shown {
        bool title;
        qint64 tp;
        int count;
        double total;
        bool alternate;
    };
    // The three sales make one group with 100 + 50.5 + 1 = 151.5, placed where the first sale
    // stood. The alternate shading starts afresh in each group, so the line after a title is
    // always plain.
    const QList<Shown> expected{{true, 22, 3, 151.5, false}, {false, 22, 0, 0, false}, {false, 22, 0, 0, true},
                                {false, 22, 0, 0, false},   {true, 7, 1, 40, false},  {false, 7, 0, 0, false},
                                {true, 8, 1, 10, false},    {false, 8, 0, 0, false}};
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].title, expected[i].title) << i;
        EXPECT_EQ(lines[i].tp, expected[i].tp) << i;
        // Title lines are checked for count and total, document lines for shading; the other
        // values in the table are only fillers.
        if (expected[i].title) {
            EXPECT_EQ(lines[i].count, expected[i].count) << i;
            EXPECT_DOUBLE_EQ(lines[i].total, expected[i].total) << i;
        } else {
            EXPECT_EQ(lines[i].alternate, expected[i].alternate) << i;
        }
    }
    EXPECT_EQ(s.moves[lines[3].move].num(), "4") << "the sale after the others keeps its group's order";
    EXPECT_EQ(DailyMovesState::titleOf(s.moves[3], 1), "8 (1)") << "a type without a name shows its code";
    EXPECT_NE(DailyMovesState::_tpColor(7), DailyMovesState::_tpColor(8));
    EXPECT_EQ(DailyMovesState::_tpColor(7), C::accent());
    EXPECT_EQ(DailyMovesState::_tpColor(8), C::amber());
    EXPECT_EQ(DailyMovesState::_tpColor(23), C::danger());
    EXPECT_EQ(DailyMovesState::_tpColor(43), C::success());
    EXPECT_EQ(DailyMovesState::_tpColor(31), C::ink());
}

TEST_F(DailyMovesStateTest, OfflineTheQueuedDocumentsOfThePeriodAreListedAndVisitsAreNot)
{
    AppSession::setOffline(true);
    // Only this one of the three is listed: the visit is of the same day but is left out by its
    // kind, and the other invoice is from 4 January, outside the period.
    queue("invoice", 22, 230, QDateTime(QDate(2026, 1, 5), QTime(10, 15)));
    queue("visit", 0, 0, QDateTime(QDate(2026, 1, 5), QTime(11, 0)));
    queue("invoice", 22, 99, QDateTime(QDate(2026, 1, 4), QTime(10, 0)));
    DailyMovesState s;
    runTask(s._load());
    EXPECT_EQ(server.countOf("Home/DailyMoves"), 0);
    ASSERT_EQ(s.moves.size(), 1);
    const DailyMoveRow &sale = s.moves[0];
    EXPECT_EQ(sale.net(), 230);
    // The date of a queued document is its time of creation, down to the minute.
    EXPECT_EQ(sale.date(), "2026-01-05 10:15");
    EXPECT_EQ(sale.doc(), "invoice queued");
    // The name must be present and not empty, because the last check reads the optional directly.
    EXPECT_FALSE(sale.typeName().value_or(QString()).isEmpty());
    EXPECT_EQ(DailyMovesState::documentOf(sale), *sale.typeName()) << "a queued document has no number";
}
