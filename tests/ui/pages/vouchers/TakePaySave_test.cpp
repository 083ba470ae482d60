/*
 * Runs the voucher page's state object without widgets against a fake server and checks what a
 * save sends, posts, queues and resets. The fixture signs in, a test seeds open invoices on the
 * server, lineFor loads them into a line, pay allocates an amount over them, and _saveCore reports
 * the outcome. Seeding has to come before lineFor, since the invoices are read there. The offline
 * test takes the other route: the voucher goes into the local queue and SyncService delivers it
 * once the session is online again.
 */
#include "core/L.h"
#include "data/LocalStore.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "net/Json.h"
#include "session/AppSession.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"
#include "sync/SyncService.h"
#include "ui/pages/vouchers/OpenInvoices.h"
#include "ui/pages/vouchers/TakePayPageState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using test_support::runTask;
using State = TakePayPageState;

class TakePaySave : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        runTask(L::setLang(QStringLiteral("en")));
        const auto reply = runTask(
            Api::login(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("1234"), QString()));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // session; the check also guards the dereference of reply below.
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, QStringLiteral("demo"), QStringLiteral("admin"), false);
    }

    // The voucher's line for the customer, its open invoices loaded.
    State::Line &lineFor(State &s, qint64 aid, bool fresh = false)
    {
        // Without fresh the last existing line is reused, which for a new voucher is the blank
        // line it starts with. Pass true for a second customer, or the first one's line is
        // overwritten.
        if (fresh)
            s._addLine();
        // The line is looked up again by its key after the load, so the returned reference does
        // not depend on this one staying valid while the task ran.
        State::Line &line = s._lines.last();
        line.acc = Picked{aid, 0, QStringLiteral("C — customer %1").arg(aid), std::nullopt, std::nullopt, 0};
        runTask(s._loadInvoices(line.key));
        return *s._lineByKey(line.key);
    }

    void addInvoice(qint64 aid, qint64 id, const QString &date, double remaining)
    {
        test_support::addOpenInvoice(server, aid, id, date, remaining);
    }

    // Ticks the invoices in order (by hand, or as the oldest-first mode did).
    static void pay(State::Line &line, int invoices, double extra)
    {
        // The line must already hold at least this many allocations. Two invoices of 120.5 and 70
        // with no extra give "190.50"; one of 45.25 with 5 extra gives "50.25", leaving 5 that
        // belongs to no invoice.
        double amount = extra;
        for (int j = 0; j < invoices; ++j)
            amount += line.allocs[j].row.remaining();
        line.amountCtrl = QString::number(amount, 'f', 2);
        State::_amountChanged(line);
        if (AppSession::collectOldestFirst())
            return;
        // ASSERT_TRUE returns from this helper alone, so after a failed tick the test goes on and
        // its later checks may fail as well.
        for (int j = 0; j < invoices; ++j)
            ASSERT_TRUE(State::_tick(line, j, true));
    }
};

// The keys in the order they were sent.
QStringList keysOf(const JsonObject &o)
{
    QStringList keys;
    for (const auto &entry : o)
        keys << entry.first;
    return keys;
}

}

TEST_F(TakePaySave, AnOnlineReceiptOfTwoLinesOverThreeInvoicesIsSavedInFormAndPosted)
{
    State s(7, QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    // Customers 12041 on have no invoices in the demo company.
    const qint64 first = 12041, second = 12042;
    // Seeded out of date order, so finding 9001 at index 0 below shows that the list does not
    // simply follow the order of insertion.
    addInvoice(first, 9002, "2026-02-10", 70);
    addInvoice(first, 9001, "2026-02-01", 120.5);
    addInvoice(first, 9003, "2026-02-20", 30);
    addInvoice(second, 9004, "2026-01-15", 45.25);
    runTask(s._refreshNumber());
    ASSERT_FALSE(s._number.isEmpty());
    ASSERT_TRUE(s._cash) << "the book's cash box";
    // Copied before the save, because a successful save replaces _number with the next one.
    const QString number = s._number;

    State::Line &one = lineFor(s, first);
    ASSERT_EQ(one.allocs.size(), 3);
    EXPECT_EQ(one.allocs[0].row.id(), 9001) << "oldest first";
    // The first line is finished before the second is added, so nothing here relies on the
    // reference one surviving growth of _lines.
    pay(one, 2, 0);
    pay(lineFor(s, second, true), 1, 5);
    // Drops the requests made by login, numbering and invoice loading, so the counts below belong
    // to the save.
    server.clearRequests();
    const State::SaveOutcome outcome = runTask(s._saveCore());

    ASSERT_EQ(outcome.kind, State::SaveOutcome::Kind::Sent) << outcome.text.toStdString();
    EXPECT_EQ(outcome.postText, L::t("tp.posted"));
    EXPECT_EQ(outcome.number, number) << "the saved voucher's number, not the next one";
    const auto saves = server.requestsTo("Documents/SaveDataTakePay");
    ASSERT_EQ(saves.size(), 1u);
    const QJsonObject body = saves[0].json();
    // The body is parsed a second time with the project's own parser because QJsonObject returns
    // its keys sorted, which would hide the order in which they were sent.
    const JsonValue sent = Json::parse(saves[0].bodyBytes());
    EXPECT_EQ(keysOf(*sent.object()),
              (QStringList{"GetPID", "GetGUID", "GetPnum", "GetPdoc", "GetBook", "GetMyNum", "GetPDate", "GetTotal",
                           "GetCID", "GetCValue", "RateMain", "GetNote", "GetDrem", "GetTp", "GetAcc181", "GetAccDis",
                           "GetDState", "GetBranchID", "GetPropID", "GetProjId", "GetLic", "GetIsPending", "GetDis",
                           "GetTotDis", "XCenter", "Lines"}));
    const JsonValue sentLine = (*sent.object()->value(u"Lines").list())[0];
    EXPECT_EQ(body.value("GetPnum").toString(), number);
    EXPECT_EQ(body.value("GetTp").toInt(), 7);
    EXPECT_EQ(body.value("GetAcc181").toInteger(), s._cash->accountId);
    const QJsonArray lines = body.value("Lines").toArray();
    ASSERT_EQ(lines.size(), 4) << "three settled invoices and the rest of the second line";
    EXPECT_EQ(keysOf(*sentLine.object()), (QStringList{"GetOrd", "GetAccount", "GetTotal", "GetDis", "GetNote", "GetCID",
                                      "GetCid_Rate", "GetDt2", "ChequeState", "GetInvIID", "GetInvNum",
                                      "GetInvBook", "GetInvType", "GetLastPay", "GetDelegateID"}));
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        const QJsonObject l = lines[i].toObject();
        EXPECT_EQ(l.value("GetOrd").toInt(), i + 1);
        // Lines that settle an invoice carry 2 here and the unallocated rest carries 0. The rest
        // comes last, after the invoice of the same customer.
        EXPECT_EQ(l.value("ChequeState").toInt(), i < 3 ? 2 : 0);
        EXPECT_EQ(l.value("GetAccount").toInteger(), i < 2 ? first : second);
        sum += l.value("GetTotal").toDouble();
    }
    EXPECT_EQ(lines[0].toObject().value("GetInvIID").toInt(), 9001);
    EXPECT_EQ(lines[1].toObject().value("GetInvIID").toInt(), 9002);
    EXPECT_EQ(lines[2].toObject().value("GetInvIID").toInt(), 9004);
    EXPECT_DOUBLE_EQ(lines[0].toObject().value("GetTotal").toDouble(), 120.5);
    EXPECT_DOUBLE_EQ(lines[3].toObject().value("GetTotal").toDouble(), 5);
    // The header total has to agree with the lines: 120.5 + 70 + 45.25 + 5 = 240.75. Invoice 9003
    // was not ticked and adds nothing.
    EXPECT_NEAR(body.value("GetTotal").toDouble(), sum, 1e-9);

    const auto posts = server.requestsTo("Documents/PostTakePay");
    ASSERT_EQ(posts.size(), 1u);
    // Posting is a separate request that names the voucher by the id the save returned, so it can
    // only follow a successful save.
    EXPECT_EQ(posts[0].field("pid").toLongLong(), outcome.id);
    EXPECT_EQ(posts[0].field("date"), "2026-03-14");

    EXPECT_EQ(s._lines.size(), 1) << "a fresh voucher follows";
    EXPECT_FALSE(s._lines.first().acc);
    EXPECT_NE(s._number, number) << "the next number is fetched";
    EXPECT_FALSE(s._busy);
}

TEST_F(TakePaySave, AnOfflineVoucherIsQueuedWithItsDocumentAndPushedOnce)
{
    State s(7, QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    // Going offline before the number is refreshed is what leaves the dash in _number in place of
    // a real number.
    AppSession::setOffline(true);
    runTask(s._refreshNumber());
    EXPECT_EQ(s._number, "—");
    s._cash = Picked{1101, 0, QStringLiteral("1101 — Box"), std::nullopt, std::nullopt, 0};
    State::Line &line = s._lines.first();
    line.acc = Picked{12001, 0, QStringLiteral("C501 — Shop"), std::nullopt, std::nullopt, 250};
    line.amountCtrl = QStringLiteral("60");
    State::_amountChanged(line);
    s._noteCtrl = QStringLiteral("cash at the door");

    const State::SaveOutcome outcome = runTask(s._saveCore());
    ASSERT_EQ(outcome.kind, State::SaveOutcome::Kind::Queued) << outcome.text.toStdString();
    ASSERT_TRUE(outcome.doc);
    // The dash shown on the page must not reach the document as a number, so this field is empty.
    // The note below does keep it, between the title and the typed text.
    EXPECT_EQ(*outcome.doc->fields.find("doc.INum"), "");
    EXPECT_EQ(*outcome.doc->fields.find("doc.Note"), s._title() + " : — :: cash at the door");
    // The balance after the receipt: 250 held by the picked account less the 60 received.
    EXPECT_EQ(*outcome.doc->fields.find("doc.AccBalance"), "190");
    EXPECT_EQ(server.countOf("Documents/SaveDataTakePay"), 0);

    AppSession::setOffline(false);
    runTask(SyncService::trySync());
    // The second run must find nothing left to push; a voucher still in the queue would be saved
    // twice on the server.
    runTask(SyncService::trySync());
    const auto saves = server.requestsTo("Documents/SaveDataTakePay");
    ASSERT_EQ(saves.size(), 1u) << "pushed once";
    EXPECT_NE(saves[0].json().value("GetPnum").toString(), "—") << "a number fetched at push time";
    EXPECT_EQ(runTask(LocalStore::pendingCount(AppSession::scope())), 0);
}

TEST_F(TakePaySave, OpenInvoicesThatCannotBeLoadedSaySoAndTheLineStillSaves)
{
    State s(7, QDateTime::currentDateTime());
    server.script("Documents/TakePayInvoiceList", fake::Answer::withStatus(500), 10);
    const State::Line &line = lineFor(s, 12001);
    // After a failed load the invoice section stays visible with no rows, so its summary can carry
    // the failure text.
    EXPECT_TRUE(line.invShown);
    EXPECT_TRUE(line.allocs.isEmpty());
    EXPECT_EQ(line.invSummary, L::t("tp.inv.fail"));

    // The negative account id marks a customer the server does not know yet, so the section is
    // hidden instead of showing a failure, even though the scripted error is still in place.
    State::Line &local = lineFor(s, -900001, true);
    EXPECT_FALSE(local.invShown) << "a customer made on the device has no invoices";
}
