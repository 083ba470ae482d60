#include "PushSupport.h"

#include "data/DataFolderLock.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::runTask;
using test_support::waitUntil;

namespace {

// One operation of a round, how many copies of it the server keeps, and whether the server
// finished with it (a voucher is posted once it has left the device).
struct Op {
    const char *kind;
    qint64 id;
    std::function<int()> onServer;
    std::function<bool()> finished = [] { return true; };
};

// The pushing side runs in a child process that is killed with SIGKILL; this process is the
// next start, which pushes what is left. The server's records then show every operation once,
// or held for the user because it may have reached the server.
class PushKillTest : public sync_test::PushFixture {
public:
    void SetUp() override
    {
        PushFixture::SetUp();
        signInAs("admin", "1234", true);
    }

    // The exchanges of a round's push, in order, and the operation (by index in the round)
    // each write belongs to: -1 for a read (a number, a posting, the customer list fetched again).
    static constexpr int writeOf[] = {0, -1, 1, -1, 2, -1, 3, 4, 5, -1, 6, -1};
    static constexpr int exchanges = int(std::size(writeOf));

    // One of each kind, tagged for the round; the first sale is to the new customer.
    QList<Op> queueRound(const QString &round)
    {
        const QString tag = QStringLiteral("kill %1 ").arg(round);
        const QString customerName = tag + QStringLiteral("عميل");
        QList<Op> ops;
        const qint64 customer = queueCustomer(customerName);
        ops << Op{"customer", customer, [this, customerName] { return int(customersNamed(customerName).size()); }};
        ops << Op{"sale to it", queueSale(tag + "sale", customer),
                  [this, tag] { return int(documentsTagged(tag + "sale").size()); }};
        ops << Op{"voucher", queueVoucher(tag + "voucher"), [this, tag] { return int(documentsTagged(tag + "voucher").size()); },
                  [this, tag] { return documentsTagged(tag + "voucher").value(0).value("Posted").toBool(); }};
        ops << Op{"visit", queueVisit(tag + "visit"), [this, tag] { return int(visitsNoted(tag + "visit").size()); }};
        ops << Op{"stock count", queueStockCount(tag + "count"),
                  [this, tag] { return int(stockCountsNoted(tag + "count").size()); }};
        ops << Op{"service part", queueVisitPart(tag + "part"), [this, tag] { return int(partsCoded(tag + "part").size()); }};
        ops << Op{"cash sale", queueSale(tag + "cash"), [this, tag] { return int(documentsTagged(tag + "cash").size()); }};
        return ops;
    }

    // Kills the child once the server has received exchange `at` of its push, and `lateMs`
    // after that; `replyLate` holds the server's answer to that exchange back until the kill.
    void pushKilledAt(int at, bool replyLate, int lateMs)
    {
        // The child is the program on the folder now.
        LocalStore::close();
        DataFolderLock::releaseForTest();
        const size_t before = server.requests().size();
        const size_t target = 2 + size_t(at); // the child's sign-in and session check come first
        if (replyLate)
            server.scriptNth(int(target), fake::Answer::delayed(3000));
        QProcess child;
        child.start(PUSH_CHILD, {server.baseUrl()});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() > before + target; }, 30s))
            << child.readAllStandardError().toStdString();
        if (lateMs > 0) {
            const QDeadlineTimer moment(lateMs);
            waitUntil([&] { return moment.hasExpired(); });
        }
        // Not ::kill of its id: a child that has ended has id 0, and that would end this whole process group.
        // A child whose push ended before the moment has nothing left to wait for.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            ASSERT_TRUE(child.waitForFinished(30000));
        }
        server.clearScripts();
    }

    struct Tally {
        int held = 0;
        int interrupted = 0;
    };

    // The next start pushes what is left; then nothing is doubled, nothing lost, and every
    // operation the server has but the device still holds waits for the user.
    void checkAfterTheNextStart(const QList<Op> &ops, int at, bool replyLate, Tally &tally)
    {
        runTask(SyncService::trySync(), 60s);
        for (int i = 0; i < ops.size(); ++i) {
            SCOPED_TRACE(ops[i].kind);
            const int copies = ops[i].onServer();
            const std::optional<PendingOp> left = stored(ops[i].id);
            EXPECT_LE(copies, 1) << "sent twice";
            if (!left) {
                EXPECT_EQ(copies, 1) << "lost";
                EXPECT_TRUE(ops[i].finished()) << "left the device before the server was done with it";
            } else if (copies == 1) {
                EXPECT_TRUE(left->outcomeUnknown()) << "the server has it, yet it is queued to go again";
            }
            tally.held += left && left->outcomeUnknown() ? 1 : 0;
            if (replyLate && writeOf[at] == i) {
                ++tally.interrupted;
                EXPECT_TRUE(left && left->outcomeUnknown()) << "the write whose answer never came is held";
            }
        }
    }

    void round(const QString &name, int at, bool replyLate, int lateMs, Tally &tally)
    {
        SCOPED_TRACE(QStringLiteral("%1: exchange %2, %3, %4 ms after it")
                         .arg(name)
                         .arg(at)
                         .arg(replyLate ? "answer held back" : "answer as it comes")
                         .arg(lateMs)
                         .toStdString());
        restart();
        const QList<Op> ops = queueRound(name);
        pushKilledAt(at, replyLate, lateMs);
        checkAfterTheNextStart(ops, at, replyLate, tally);
    }
};

// The seed of the random rounds: QEL_PUSH_KILL_SEED repeats a run.
quint32 seed()
{
    bool given = false;
    const quint32 value = qEnvironmentVariable("QEL_PUSH_KILL_SEED").toUInt(&given);
    return given ? value : QRandomGenerator::system()->generate();
}

}

TEST_F(PushKillTest, AKillAtEachExchangeOfThePushLosesAndDoublesNothing)
{
    Tally tally;
    for (int at = 0; at < exchanges; ++at)
        round(QStringLiteral("at %1").arg(at), at, true, 0, tally);
    EXPECT_EQ(tally.interrupted, 7) << "every write was cut off once";
}

TEST_F(PushKillTest, ThirtyKillsAtRandomMoments)
{
    const quint32 chosen = seed();
    std::printf("push kill seed: %u (QEL_PUSH_KILL_SEED repeats it)\n", chosen);
    RecordProperty("seed", std::to_string(chosen));
    QRandomGenerator random(chosen);
    Tally tally;
    for (int n = 0; n < 30; ++n) {
        const int at = int(random.bounded(quint32(exchanges)));
        const bool replyLate = random.bounded(2u) == 0;
        const int lateMs = replyLate ? 0 : int(random.bounded(30u));
        round(QStringLiteral("random %1 (seed %2)").arg(n).arg(chosen), at, replyLate, lateMs, tally);
    }
    std::printf("push kill: %d operations held after 30 kills; %d writes were cut off while their answer was on its way\n",
                tally.held, tally.interrupted);
}
