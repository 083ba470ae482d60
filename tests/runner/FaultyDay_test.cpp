#include "DayRun.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

using namespace day_run;

// The same day with the server misbehaving at random exchanges once it is back.
class FaultyDay : public DayRun, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        settings = {{QStringLiteral("QEL_DAY_TIMEOUT_MS"), QString::number(timeoutMs)}};
        picturesWanted = false;
        DayRun::SetUp();
    }

    // One fault at a random exchange after the server is back, and one on the
    // save of one of the day's documents, of kinds the seed chooses.
    void scriptFaults(std::mt19937 &random)
    {
        fake::Answer actedThenCut = fake::Answer::resetBeforeHeaders();
        actedThenCut.fromRoute = true;
        const std::vector<fake::Answer> faults = {
            fake::Answer::resetBeforeHeaders(),   // a reset after the request, nothing done
            actedThenCut,                          // the work done, then the reset
            fake::Answer::delayed(timeoutMs * 3), // the work done, the answer too late
            fake::Answer::withStatus(500),
            fake::Answer::redirectToLogin(), // the session lost
        };
        const std::vector<std::string> saves = {"Mobile/AddCustomer", "Documents/SaveDataInvoice",
                                                "Documents/SaveDataTakePay", "Documents/PostTakePay",
                                                "Mobile/VisitSave"};
        std::uniform_int_distribution<int> at(0, 15), kind(0, int(faults.size()) - 1),
            save(0, int(saves.size()) - 1);
        server.scriptNth(at(random), faults[std::size_t(kind(random))]);
        server.script(saves[std::size_t(save(random))], faults[std::size_t(kind(random))]);
    }

    // Presses "sync now" on the pending page until the queue is empty or holds
    // only what waits for the user's word, or two rounds in a row move nothing;
    // what it still lists.
    QJsonArray syncUntilSettled()
    {
        ProgramDriver &p = *program;
        const auto allHeld = [](const QJsonArray &ops) {
            return std::all_of(ops.begin(), ops.end(),
                               [](const QJsonValue &op) { return op.toObject().value("unknown").toBool(); });
        };
        QJsonArray left = p.pending();
        for (int round = 0, still = 0; round < 8 && still < 2; ++round) {
            EXPECT_TRUE(p.wait("pend.sync"));
            p.click("pend.sync");
            // The page reads the queue again once its report is read.
            EXPECT_TRUE(p.wait("dlg.ok", 60000)) << p.texts().toStdString();
            // A list other than the one shown under the report is the queue read again.
            const QJsonArray underReport = p.pending();
            dismissMessages();
            const QJsonArray before = left;
            test_support::waitUntil([&] { return allHeld(left = p.pending()) || left != underReport; }, 2s);
            for (const QJsonValue &op : left)
                if (op.toObject().value("unknown").toBool())
                    seenHeld.insert(op.toObject().value("id").toInteger(), op.toObject().value("kind").toString());
            if (allHeld(left))
                break;
            still = left == before ? still + 1 : 0;
        }
        return left;
    }

    // Whether the fake company holds the document a queued operation carries.
    bool serverHolds(const QJsonObject &op)
    {
        const QString kind = op.value("kind").toString();
        const int tp = op.value("tp").toInt();
        if (kind == "customer")
            return customersNamed("Corner Shop") > 0;
        if (kind == "visit")
            return visitsNoted("paid half") > 0;
        if (kind == "takepay")
            return heldOfType(7) > 0;
        // The counter's sale of the morning is the first of the day's sales.
        if (kind == "invoice")
            return heldOfType(tp) > (tp == 22 ? 1 : 0);
        ADD_FAILURE() << "an operation of an unknown kind: " << kind.toStdString();
        return true;
    }

    // "Send again" on a held operation, as the user would after asking the office.
    // A held customer the server holds is offered as the server's own: the user takes it.
    void sendAgain(const QJsonObject &op, bool serverHasIt)
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.press(QStringLiteral("pend.again.%1").arg(op.value("id").toInteger())));
        if (serverHasIt) {
            const QString useMatch = "opt." + L::t("pend.useMatch");
            ASSERT_TRUE(p.wait(useMatch)) << p.texts().toStdString();
            ASSERT_TRUE(p.click(useMatch));
        } else {
            ASSERT_TRUE(p.wait("dlg.yes"));
            ASSERT_TRUE(p.click("dlg.yes"));
        }
        ASSERT_TRUE(p.wait("dlg.ok", 60000)) << "the synchronisation that follows reports";
        dismissMessages();
    }

    // The held operations the user resolves: those the server does not hold, and a
    // customer the server holds (the documents behind it wait for it); how many.
    int resolveHeld()
    {
        int sentAgain = 0;
        for (int round = 0; round < 5; ++round) {
            const QJsonArray left = syncUntilSettled();
            const auto next = std::find_if(left.begin(), left.end(), [&](const QJsonValue &entry) {
                const QJsonObject op = entry.toObject();
                return op.value("unknown").toBool()
                       && (op.value("kind").toString() == "customer" || !serverHolds(op));
            });
            if (next == left.end())
                break;
            ++sentAgain;
            const QJsonObject op = next->toObject();
            sendAgain(op, serverHolds(op));
        }
        return sentAgain;
    }

    static constexpr int timeoutMs = 1500;
    // The operations ever held with an unknown outcome.
    QMap<qint64, QString> seenHeld;
};

TEST_P(FaultyDay, EveryDocumentReachesTheServerOnceOrIsHeld)
{
    std::mt19937 random{quint32(GetParam())};
    morningOnline(false);
    dayOffline();
    killAndSignInOffline();
    ProgramDriver &p = *program;
    ASSERT_TRUE(p.click("main.syncbar"));
    ASSERT_TRUE(p.waitTop("pend.page"));

    scriptFaults(random);
    server.start(server.port());
    syncUntilSettled();
    server.clearScripts();
    const int sentAgain = resolveHeld();

    // What the device still holds, it holds because the server may have it: it does.
    const QJsonArray left = p.pending();
    for (const QJsonValue &op : left) {
        EXPECT_TRUE(op.toObject().value("unknown").toBool()) << "still waiting, yet not held";
        EXPECT_TRUE(serverHolds(op.toObject())) << "held, and lost";
    }
    const struct {
        const char *what;
        int onServer;
    } documents[] = {
        {"the customer", customersNamed("Corner Shop")}, {"the road's sale", heldOfType(22) - 1},
        {"the receipt", heldOfType(7)},                  {"the transfer", heldOfType(31)},
        {"the visit", visitsNoted("paid half")},
    };
    for (const auto &[what, onServer] : documents)
        EXPECT_EQ(onServer, 1) << what << ": lost, or sent twice";
    const QList<QJsonObject> sales = savedOfType(22);
    EXPECT_EQ(sales.last().value("GetCSAID").toInteger(), customerNamed("Corner Shop"))
        << "the sale carries the customer's real id";
    const bool receiptQueued = std::any_of(left.begin(), left.end(), [](const QJsonValue &op) {
        return op.toObject().value("kind").toString() == "takepay";
    });
    if (!receiptQueued) {
        const std::optional<QJsonObject> receipt = dayReceipt();
        ASSERT_TRUE(receipt);
        EXPECT_TRUE(receipt->value("Posted").toBool()) << "a receipt the device let go of is posted";
    }
    const QStringList heldKinds = seenHeld.values();
    std::printf("faulty day %d: held with an unknown outcome [%s], %d sent again, %lld still held\n", GetParam(),
                qPrintable(heldKinds.join(", ")), sentAgain, static_cast<long long>(left.size()));
}

INSTANTIATE_TEST_SUITE_P(TenSeeds, FaultyDay, ::testing::Range(1, 11));

}
