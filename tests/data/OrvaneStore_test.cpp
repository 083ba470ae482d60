/*
 * Exercises the per-user day tallies and recent-customer list of OrvaneStore, both through its own
 * reads and through the JSON rows it leaves in LocalStore. The fixture signs a user in before each
 * test, because the row keys are built from the current session. FakeClock supplies the day and
 * the entry times, so a test reaches the next day by setting the clock. The writes in a test build
 * on one another, so their order matters to the checks that follow.
 */
#include "data/LocalStore.h"
#include "data/OrvaneStore.h"
#include "net/Json.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

// The second id is the first plus 1000, so customer(4, "C4") holds 4 and 1004 and a mix-up of the
// two fails the comparison. Phone and email stay unset.
Picked customer(qint64 aid, const QString &name, double balance = 0.0)
{
    return Picked{aid, aid + 1000, name, std::nullopt, std::nullopt, balance};
}

class OrvaneStoreTest : public ::testing::Test {
protected:
    // GoogleTest constructs the members before calling SetUp, so the data folder and the clock are
    // in place when the user signs in.
    void SetUp() override { signInAs("rep.ahmed"); }

    // Calling this again in the middle of a test switches the session, and with it the rows that
    // later calls read and write.
    static void signInAs(const QString &user) { AppSession::signIn(LoginResponse(Js()), "acme", user, true); }
    static DayTally today() { return runTask(OrvaneStore::today()); }
    static QList<RecentCustomer> recent() { return runTask(OrvaneStore::recent()); }
    static QList<qint64> recentIds()
    {
        QList<qint64> ids;
        for (const RecentCustomer &r : recent())
            ids << r.picked.accountId;
        return ids;
    }
    // Goes past OrvaneStore's own parsing to the raw row of the signed-in user, so a test can pin
    // the exact keys, their order and the number format.
    static QByteArray storedRow(const QString &name)
    {
        return Json::encode(runTask(LocalStore::get(OrvaneStore::_key(name), false)));
    }

    TempDataDir dir;
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30))};
};

}

TEST(OrvaneStoreNames, DayAndKey)
{
    EXPECT_EQ(OrvaneStore::_day(QDate(2026, 3, 4)), "2026-03-04");
    EXPECT_EQ(OrvaneStore::_day(QDate(2026, 11, 25)), "2026-11-25");
    // Month and day are padded to two digits, but a year below 1000 is not padded to four.
    EXPECT_EQ(OrvaneStore::_day(QDate(987, 1, 9)), "987-01-09");
    TempDataDir dir;
    // The mixed-case sign-in names must come out in lower case in the key.
    AppSession::signIn(LoginResponse(Js()), "Acme", "Rep.Ahmed", false);
    EXPECT_EQ(OrvaneStore::_key("today"), "vis.today.acme:rep.ahmed");
}

TEST_F(OrvaneStoreTest, TodaysTalliesCountAndSumAndStartAgainEachDay)
{
    EXPECT_EQ(today(), DayTally{});
    EXPECT_TRUE(recent().isEmpty());

    runTask(OrvaneStore::addSale(10));
    // Counters that were never raised are left out of the row, and the sum is written as a real
    // even when it is whole.
    EXPECT_EQ(storedRow("today"), R"({"day":"2026-03-14","s":1,"ss":10.0})");
    runTask(OrvaneStore::addSale(2.25));
    runTask(OrvaneStore::addTake(100));
    runTask(OrvaneStore::addVisit());
    runTask(OrvaneStore::addVisit());
    // The fields are sale count, take count, visit count, sale sum and take sum; here 10 + 2.25
    // gives 12.25.
    EXPECT_EQ(today(), (DayTally{2, 1, 2, 12.25, 100.0}));
    EXPECT_EQ(storedRow("today"), R"({"day":"2026-03-14","s":2,"ss":12.25,"t":1,"ts":100.0,"v":2})");

    // One second past midnight the stored row still carries the 14th, so the read has to notice
    // the other day and give zeros. The next write starts a new row: its visit count is 1, not 3.
    clock.set(QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1)));
    EXPECT_EQ(today(), DayTally{}) << "yesterday's figures shown today";
    runTask(OrvaneStore::addVisit());
    EXPECT_EQ(storedRow("today"), R"({"day":"2026-03-15","v":1})");
    EXPECT_EQ(today(), (DayTally{0, 0, 1, 0.0, 0.0}));
}

TEST_F(OrvaneStoreTest, DamagedTallyValuesCountAsZero)
{
    // Text and null count as zero, the real 2.9 is cut to 2, and the whole number 5 is accepted as
    // a sum.
    runTask(LocalStore::set(OrvaneStore::_key("today"),
                            Json::parse(R"({"day":"2026-03-14","s":"7","ss":"x","t":2.9,"ts":5,"v":null})")));
    EXPECT_EQ(today(), (DayTally{0, 2, 0, 0.0, 5.0}));
    // The write builds on the values as read: the sale count goes from 0 to 1, while the take
    // count keeps its 2.
    runTask(OrvaneStore::addSale(1.5));
    EXPECT_EQ(today(), (DayTally{1, 2, 0, 1.5, 5.0}));
}

TEST_F(OrvaneStoreTest, RecentCustomersKeepTheLatestSixOncePerAccount)
{
    // Seven accounts one minute apart exceed the limit of six by one, so account 1 is pushed out.
    for (qint64 aid = 1; aid <= 7; ++aid) {
        runTask(OrvaneStore::touch(customer(aid, "C" + QString::number(aid)), "sale"));
        clock.advance(std::chrono::minutes(1));
    }
    EXPECT_EQ(recentIds(), (QList<qint64>{7, 6, 5, 4, 3, 2})) << "the oldest should drop out";

    // Touching a listed account moves it to the front with its new job, balance and time, and the
    // list neither grows nor repeats it.
    runTask(OrvaneStore::touch(customer(4, "C4", -250.75), "take"));
    EXPECT_EQ(recentIds(), (QList<qint64>{4, 7, 6, 5, 3, 2}));
    const RecentCustomer front = recent().first();
    EXPECT_EQ(front.job, "take");
    EXPECT_EQ(front.at, clock.now());
    EXPECT_EQ(front.picked, customer(4, "C4", -250.75));

    // A cash sale has no account: nothing to list.
    runTask(OrvaneStore::touch(customer(0, "cash"), "sale"));
    EXPECT_EQ(recent().size(), OrvaneStore::recentLimit);
    EXPECT_EQ(recentIds().first(), 4);
}

TEST_F(OrvaneStoreTest, RecentEntriesReadBackEveryField)
{
    // Negative ids, Arabic text and both optional fields filled, so that nothing in the entry can
    // pass by matching a default.
    const Picked full{-1000007, -2000007, "مؤسسة النور", QString("0551234567"), QString("noor@example.com"), 1234.5};
    runTask(OrvaneStore::touch(full, "order"));
    const QList<RecentCustomer> entries = recent();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].picked, full);
    EXPECT_EQ(entries[0].job, "order");
    EXPECT_EQ(entries[0].at, clock.now());
    const QByteArray row = storedRow("recent");
    EXPECT_TRUE(row.startsWith(R"([{"aid":-1000007,"mid":-2000007,"name":"مؤسسة النور","phone":"0551234567",)"
                               R"("email":"noor@example.com","bal":1234.5,"job":"order","at":"2026-03-14T09:30:00.000"}])"))
        << row.constData();

    // The bare number, the zero id and the entry without an id are skipped. The last entry
    // survives with defaults: second id 0, no phone, balance 0, and 2000-01-01 in place of the
    // unreadable time.
    runTask(LocalStore::set(OrvaneStore::_key("recent"),
                            Json::parse(R"([5, {"aid":0,"name":"none"}, {"name":"no id"},
                                            {"aid":9,"name":"old","phone":null,"at":"yesterday"}])")));
    const QList<RecentCustomer> damaged = recent();
    ASSERT_EQ(damaged.size(), 1);
    EXPECT_EQ(damaged[0].picked, (Picked{9, 0, "old", std::nullopt, std::nullopt, 0.0}));
    EXPECT_EQ(damaged[0].at, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));

    // A row that is an object instead of a list reads as empty and does not throw.
    runTask(LocalStore::set(OrvaneStore::_key("recent"), Json::parse(R"({"aid":9})")));
    EXPECT_TRUE(recent().isEmpty());
}

TEST_F(OrvaneStoreTest, EachUserHasOwnRows)
{
    runTask(OrvaneStore::addSale(50));
    runTask(OrvaneStore::touch(customer(1, "A"), "sale"));
    signInAs("rep.sara");
    EXPECT_EQ(today(), DayTally{});
    EXPECT_TRUE(recent().isEmpty());
    runTask(OrvaneStore::addTake(20));
    runTask(OrvaneStore::touch(customer(2, "B"), "take"));
    // Returning to the first user must bring back the 50 and account 1, untouched by the other
    // user's 20 and account 2.
    signInAs("rep.ahmed");
    EXPECT_EQ(today(), (DayTally{1, 0, 0, 50.0, 0.0}));
    EXPECT_EQ(recentIds(), QList<qint64>{1});
}

TEST_F(OrvaneStoreTest, EveryWriteBumpsTheChangeCounterOnce)
{
    QSignalSpy spy(OrvaneStore::changed(), &IntNotifier::changed);
    runTask(OrvaneStore::addSale(1));
    runTask(OrvaneStore::addTake(1));
    runTask(OrvaneStore::addVisit());
    runTask(OrvaneStore::touch(customer(3, "C"), "visit"));
    runTask(OrvaneStore::touch(customer(0, "cash"), "sale"));
    runTask(OrvaneStore::today());
    runTask(OrvaneStore::recent());
    // Of the seven calls only four store something: the touch with account 0 and the two reads
    // must stay silent.
    ASSERT_EQ(spy.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(spy.at(i).at(0).toInt(), i + 1);
    // Signal arguments and final value run from 1 to 4, which requires the counter to stand at
    // zero when the test begins.
    EXPECT_EQ(OrvaneStore::changed()->value(), 4);
}
