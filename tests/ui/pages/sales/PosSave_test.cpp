/*
 * Runs whole saves of the point-of-sale cart against a fake server and checks what follows: the
 * request body, the offline queue, the printed document, the questions asked, the messaging step
 * and the tallies kept on the device. The fixture signs in, fixes the clock and loads a book, its
 * accounts and the next number into a new state; a test then fills the cart, scripts an awkward
 * answer if it needs one and runs the checkout. The hooks of the page are replaced by recorders
 * that answer at once, so a save runs to its end without a window. Offline mode, the queue and the
 * recent customers outlast a single state, which is why loops over cases put them back or
 * overwrite them.
 */
#include "core/Clock.h"
#include "core/L.h"
#include "data/Data.h"
#include "data/LocalStore.h"
#include "data/OrvaneStore.h"
#include "net/Api.h"
#include "net/Json.h"
#include "net/LoginResponse.h"
#include "print/NetFormat.h"
#include "print/PrinterSettings.h"
#include "session/AppSession.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"
#include "sync/SyncService.h"
#include "ui/pages/sales/PosFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sales_test;
using test_support::runTask;

namespace {

// What the save asked of its page beyond the cart's own hooks.
struct SaveSeen {
    Recorder rec;
    QStringList questions;
    // Holds the state's saving flag as it stood at each question, which shows whether the save was
    // still marked as running while it waited for the user.
    QList<bool> savingAtQuestion;
    std::vector<PrintPreviewArgs> previews;
    // What the preview reports back to the save: true stands for a printed document.
    bool previewResult = false;
    QList<bool> waited;
    QList<QUrl> links;
    QStringList closedWith;
    QStringList errors;
    int logins = 0;
    std::function<void()> onQuestion = [] {};
    // Does not own the state. It must be cleared when a test destroys the state early, because the
    // question hook reads through it.
    PosState *state = nullptr;
    bool shown = true;

    PosHooks hooks()
    {
        // Starts from the recorder's hooks and replaces some of them. The lambdas keep a pointer
        // to this object, so it must outlive the state that receives them.
        PosHooks h = rec.hooks();
        h.isShown = [this] { return shown; };
        h.askWith = [this](QString title, QString text, QString yes, QString) {
            questions << title + " | " + text + " | " + yes;
            savingAtQuestion << (state && state->saving);
            onQuestion();
            // The qualifier is needed: the member answered() below, which takes no argument, hides
            // the function of the same name in the namespace.
            return sales_test::answered(rec.answerYes);
        };
        h.preview = [this](PrintPreviewArgs args, bool wait) {
            previews.push_back(args);
            waited << wait;
            return sales_test::answered(previewResult);
        };
        h.openLink = [this](const QUrl &url) {
            links << url;
            return true;
        };
        h.closeWith = [this](const QString &text) { closedWith << text; };
        h.toLogin = [this] { ++logins; };
        h.showError = [this](std::exception_ptr, QString title) {
            errors << title;
            // The error itself is dropped; only the title it would be shown under is kept for
            // comparison.
            return answered();
        };
        return h;
    }

    static QCoro::Task<> answered() { co_return; }
};

QString savedFieldOf(const LocalDoc &doc, const char *key)
{
    const QString *value = doc.fields.find(QString::fromLatin1(key));
    return value ? *value : QStringLiteral("<none>");
}

// Books of the demo company: 11 cash sales, 13 sales returns.
class PosSave : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        // The server fixture comes up first because the login below is a real request to it, and
        // the session is then signed in from that reply.
        FakeServerTest::SetUp();
        runTask(L::setLang(QStringLiteral("en")));
        const auto reply = runTask(
            Api::login(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("1234"), QString()));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, QStringLiteral("demo"), QStringLiteral("admin"), false);
        // A fixed clock lets a test compare the payload as exact text, with 09:05:30 appearing
        // there as 09:05.
        Clock::setSourceForTest([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 30)); });
    }

    void TearDown() override
    {
        // The state goes first, while the fake server and the session are still there for whatever
        // it holds.
        state.reset();
        Clock::resetForTest();
        FakeServerTest::TearDown();
    }

    // The book, its accounts and the next number, as the page loads them on opening.
    PosState &opened(qint64 tp, qint64 prop)
    {
        state = std::make_unique<PosState>(tp, prop, seen.hooks());
        // Follows each new state, since the line above has just destroyed the one before.
        seen.state = state.get();
        PosState &s = *state;
        s.book = runTask(Data::bookDefaults(tp, prop));
        s.resetAccs = runTask(Data::resetAccounts(tp, prop));
        // These three loads go through the data layer, so a test that wants a failing or offline
        // number must arrange it after this call or fetch the number again.
        s.invNum = runTask(Data::maxNumInvoice(tp, prop));
        s.pubNum = 260314;
        // Prices on this book include the tax, so 25% keeps the sums round: a line of 125 holds 25
        // tax and a line of 250 holds 50.
        s.taxRate = 25;
        s.taxId = 1;
        // Ids and names are parallel lists picked by one index, with entry 0 meaning no choice:
        // index 1 is delegate 3, Salem.
        s.delegateIds = {0, 3, 4};
        s.delegateNames = {QStringLiteral("Not selected"), QStringLiteral("Salem"), QStringLiteral("Fahd")};
        s.storeIds = {0, 1, 2};
        s.storeNames = {QStringLiteral("Not selected"), QStringLiteral("Main store"), QStringLiteral("Van 1")};
        return s;
    }

    static void addLine(PosState &s, qint64 mid, double qty, double price)
    {
        auto line = std::make_shared<PosState::Line>();
        line->mid = mid;
        line->name = QStringLiteral("Item %1").arg(mid);
        line->nameAlt = QStringLiteral("صنف %1").arg(mid);
        line->code = QStringLiteral("C%1").arg(mid);
        line->unitName = QStringLiteral("pc");
        line->qty = qty;
        line->price = price;
        line->uid = 1;
        line->classTax = 1;
        s.lines.append(line);
    }

    QList<QByteArray> savedBodies() const
    {
        // Raw bytes, so a test can compare the exact text, including key order and the difference
        // between 0 and 0.0.
        QList<QByteArray> bodies;
        for (const auto &request : server.requestsTo("Documents/SaveDataInvoice"))
            bodies << request.bodyBytes();
        return bodies;
    }

    // Declared before the state and therefore destroyed after it, because the state's hooks point
    // into this object.
    SaveSeen seen;
    std::unique_ptr<PosState> state;
};

// The last value is the balance, 100, which the tests on tallies and printed balances start from.
const Picked shop{12001, 501, QStringLiteral("Corner shop"), QStringLiteral("0500000001"), std::nullopt, 100};

}

TEST_F(PosSave, AnOnlineSaleReachesTheServerAsWrittenAndTheNextSaleStartsClean)
{
    PosState &s = opened(22, 11);
    // Copied, because the save moves the state on to the next number.
    const QString number = s.invNum;
    ASSERT_FALSE(number.isEmpty());
    addLine(s, 7, 2, 62.5);
    s._addPresetLine({9, QStringLiteral("Phone X"), 250, QStringLiteral("SN-1"), 180, 2, 3});
    s.delegateSel = 1;
    s.noteC = QStringLiteral("door");
    s.docDisC = QStringLiteral("0");
    s.checkoutOpen = true;
    // Declines both questions, the print and the message, so neither a preview nor a send may
    // follow.
    seen.rec.answerYes = false;
    // Drops the requests made while signing in and opening, so that what is counted afterwards
    // comes from the save.
    server.clearRequests();

    runTask(s._saveFromCheckout(false));

    const QList<QByteArray> bodies = savedBodies();
    ASSERT_EQ(bodies.size(), 1);
    // The serial line carries OnOrder and Blocked as 1 even on a sale, while the header fields
    // GetIsOrder and IsBlocked stay 0. The serial block is JSON text inside JSON, hence the
    // escaped quotes.
    const QString expected =
        QStringLiteral(
            R"({"GetTp":22,"GetIType":22,"GetIID":0,"GetINum":"%1","GetNote":"Sale invoice : %1 :: door","GetPubNum":260314,)"
            R"("GetsINum":1,"GetBook":"A","GetIDate":"2026-03-14","GetClientTime":"09:05","GetITime":"09:05",)"
            R"("GetHowBill":1,"TableID":0,"TableNo":0,"GetIsQueue":0,"GetIsSplit":0,"GetIsOrder":0,"FromMarket":0,)"
            R"("MarketDeliveryBranchID":0,"GetDelegateID":3,"GetDName":"Salem","GetIsPending":0,"GetIDoc":"",)"
            R"("GetRate":1,"GetTaxID":1,"GetPropID":11,"GetBranchID":1,"GetCSName":"","GetDebt":1101,"GetCredit":4101,)"
            R"("GetAccDebt":1101,"GetAccCredit":4101,"GetAccDis":4201,"GetTax":2201,"GetDis":0.0,"GetTotDis":0.0,)"
            R"("GetTotDis2":0,"GetPayment":375.0,"GetMatTotal":300.0,"GetTotal":300.0,"GetLTotal":300.0,)"
            R"("GetMTotal":300.0,"GetMatCnt":2,"GetTotQuant":3.0,"GetTaxTotal":75.0,"GetTotalNet":375.0,)"
            R"("GetPOS_Payment":375.0,"GetPOS_Returned":0,"GetPOS_Visa":0,"GetPOS_Banks":0,"PrzWithTax":1,)"
            R"("IsBlocked":0,"GetRetInv_ID":0,"MatsLS":[)"
            R"({"GetMID":7,"GetANa":"Item 7","GetQuant":2.0,"GetPrice":62.5,"GetMyPrice":62.5,"GetWID":1,"GetUID":1,)"
            R"("GetUnit":1.0,"GetCu":1.0,"GetTaxRateLn":25.0,"GetTaxRate":25.0,"GetClassTax":1,"GetTaxTotal":25.0,)"
            R"("GetDis":0.0,"GetDis2":0.0,"GetRowTax":25.0,"GetTotal":125.0,"GetNote":"","SerialRow":"",)"
            R"("SerialJSON":""},)"
            R"({"GetMID":9,"GetANa":"Phone X","GetQuant":1.0,"GetPrice":250.0,"GetMyPrice":250.0,"GetWID":1,)"
            R"("GetUID":0,"GetUnit":1.0,"GetCu":1.0,"GetTaxRateLn":25.0,"GetTaxRate":25.0,"GetClassTax":0,)"
            R"("GetTaxTotal":50.0,"GetDis":0.0,"GetDis2":0.0,"GetRowTax":50.0,"GetTotal":250.0,"GetNote":"",)"
            R"("SerialRow":"SN-1","SerialJSON":"[{\"Selected\":true,\"Serial\":\"SN-1\",\"MID\":9,\"WID\":1,)"
            R"(\"ColorID\":2,\"SizeID\":3,\"Quant\":1.0,\"Price\":250.0,\"Expense\":180.0,\"SaleVal\":250.0,)"
            R"(\"OnOrder\":1,\"Blocked\":1}]"}],"GetCSAID":0})")
            .arg(number);
    EXPECT_EQ(QString::fromUtf8(bodies[0]), expected);

    EXPECT_EQ(seen.questions, (QStringList{"Done | تم الحفظ | " + L::t("prn.print"),
                                           "WhatsApp API | " + L::t("wa.ask") + " | Yes"}));
    EXPECT_EQ(seen.savingAtQuestion, (QList<bool>{true, true})) << "the save runs until its last question";
    EXPECT_TRUE(seen.previews.empty()) << "the print was declined";
    EXPECT_FALSE(s.saving);
    EXPECT_FALSE(s.checkoutOpen);
    EXPECT_TRUE(s.lines.isEmpty());
    EXPECT_EQ(s.noteC, "");
    EXPECT_EQ(s.delegateSel, 1) << "the pickers keep their choices";
    EXPECT_EQ(s.invNum, QString::number(number.toLongLong() + 1));
    EXPECT_TRUE(s.headerSub.contains(s.invNum)) << "the label shows the next number";
    EXPECT_EQ(server.countOf("Documents/WaSendInvoice"), 0);
    EXPECT_EQ(runTask(OrvaneStore::today()).s, 1);
}

// Takes one sale from the cart to the queue and from there to the server. While offline there is
// no server number or id, so the print relies on a local document built from the cart.
TEST_F(PosSave, AnOfflineSaleIsQueuedWithItsOwnDocumentAndPushedOnce)
{
    PosState &s = opened(22, 11);
    AppSession::setOffline(true);
    // Fetched again because the state was opened online; offline, the data layer answers with a
    // dash as the placeholder.
    s.invNum = runTask(Data::maxNumInvoice(22, 11));
    ASSERT_EQ(s.invNum, "—");
    addLine(s, 7, 2, 62.5);
    s.noteC = QStringLiteral("door");
    server.clearRequests();

    runTask(s._saveFromCheckout(true));

    EXPECT_TRUE(savedBodies().isEmpty());
    EXPECT_TRUE(seen.questions.isEmpty()) << "pay and print asks nothing, and a queued save sends nothing";
    ASSERT_EQ(seen.previews.size(), 1u);
    const PrintPreviewArgs &args = seen.previews[0];
    EXPECT_EQ(args.tp, 22);
    // No server id exists yet, so the document to print travels in localDoc instead.
    EXPECT_EQ(args.docId, 0);
    EXPECT_EQ(args.propId, 11);
    EXPECT_FALSE(args.direct);
    EXPECT_FALSE(args.popAfterPrint);
    ASSERT_TRUE(args.localDoc);
    const LocalDoc &doc = *args.localDoc;
    EXPECT_EQ(savedFieldOf(doc, "doc.INum"), "260314") << "the public number stands in for the server's";
    EXPECT_EQ(savedFieldOf(doc, "doc.Note"), "Sale invoice : 260314 :: door");
    EXPECT_EQ(savedFieldOf(doc, "doc.HowBill"), "Cash");
    EXPECT_EQ(savedFieldOf(doc, "doc.BookName"), QString::fromUtf8("فاتورة مبيعات نقدية"));
    EXPECT_EQ(savedFieldOf(doc, "doc.Delegate"), "");
    EXPECT_EQ(savedFieldOf(doc, "totals.Net"), "125");
    EXPECT_EQ(savedFieldOf(doc, "totals.Payment"), "125");
    EXPECT_EQ(savedFieldOf(doc, "totals.Change"), "0");
    EXPECT_EQ(savedFieldOf(doc, "doc.AccBalanceBefore"), "") << "a cash sale prints no balance";
    ASSERT_EQ(doc.rows.size(), 1);
    EXPECT_EQ(*doc.rows[0].find("line.MatName"), "Item 7");
    EXPECT_EQ(*doc.rows[0].find("line.Store"), "Main store");
    EXPECT_EQ(runTask(LocalStore::pendingCount(AppSession::scope())), 1);

    AppSession::setOffline(false);
    runTask(SyncService::trySync());
    // The second run must find the queue empty. A repeated push would show up both as a second
    // request and as a second document on the server.
    runTask(SyncService::trySync());
    const QList<QByteArray> bodies = savedBodies();
    ASSERT_EQ(bodies.size(), 1) << "pushed once";
    EXPECT_NE(Json::parse(bodies[0]).object()->value(u"GetINum").text(), "—") << "numbered at push time";
    EXPECT_EQ(runTask(LocalStore::pendingCount(AppSession::scope())), 0);
    // Counts documents by public number, the one number that the sale already had when it was
    // queued.
    int held = 0;
    for (const auto &d : server.companyOf("demo")->value("Documents").toArray())
        held += d.toObject().value("GetPubNum").toInteger() == 260314;
    EXPECT_EQ(held, 1) << "the server holds it once";
}

TEST_F(PosSave, ANumberThatCannotBeFetchedAfterTheSaveStillPrintsAndSends)
{
    PosState &s = opened(22, 11);
    addLine(s, 7, 1, 50);
    // Scripted after opening, so the state starts with a real number and the refusal meets the
    // fetch that follows the save.
    server.script("Documents/GetMaxNumInvoice", fake::Answer::refusal("الترقيم متوقف"), 5);

    runTask(s._saveFromCheckout(true));

    ASSERT_EQ(savedBodies().size(), 1);
    // The dash takes the place of the number, yet the sale counts as saved: the print and the
    // message below go ahead with the server's document id.
    EXPECT_EQ(s.invNum, "—");
    EXPECT_TRUE(s.headerSub.contains(L::f("pos.pubNo", {s.pubNum}))) << "the label shows the public number";
    ASSERT_EQ(seen.previews.size(), 1u);
    EXPECT_GT(seen.previews[0].docId, 0) << "the server's document";
    EXPECT_FALSE(seen.previews[0].localDoc);
    EXPECT_EQ(server.countOf("Documents/WaSendInvoice"), 1);
    EXPECT_EQ(seen.rec.messages, QStringList{QString::fromUtf8("WhatsApp API | تم الإرسال")});
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_FALSE(s.saving);
}

// The save's answer may carry a number and a text for a messaging link. A number of full length,
// with or without a leading plus, gives a link; one that is too short, empty or holds spaces,
// slashes or an @ gives none, because it becomes part of the link's path.
TEST_F(PosSave, TheMessagingLinkIsOpenedOnlyForAPhoneNumber)
{
    const struct Case {
        const char *number;
        const char *link;
    } cases[] = {
        {"+966500000001", "https://wa.me/+966500000001?text=Invoice%205%20%26%20more%3F%20%D8%B4%D9%83%D8%B1%D8%A7"},
        {"966500000001", "https://wa.me/966500000001?text=Invoice%205%20%26%20more%3F%20%D8%B4%D9%83%D8%B1%D8%A7"},
        {"1234", nullptr},
        {"0500 000 001", nullptr},
        {"12345/../x", nullptr},
        {"@evil.example", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        PosState &s = opened(22, 11);
        addLine(s, 7, 1, 50);
        seen.links.clear();
        // The link does not depend on the questions: it opens although each of them is answered
        // with no.
        seen.rec.answerYes = false;
        const QJsonObject answer{{"ok", true},
                                 {"Id", 7001},
                                 {"Message", "ok"},
                                 {"WhatsApp", QJsonObject{{"Number", c.number},
                                                          {"Text", QString::fromUtf8("Invoice 5 & more? شكرا")}}}};
        server.script("Documents/SaveDataInvoice",
                      fake::Answer::json(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString()));
        runTask(s._saveFromCheckout(false));
        if (c.link) {
            ASSERT_EQ(seen.links.size(), 1) << c.number;
            // Compared fully encoded: & and ? in the text must appear as %26 and %3F, or the text
            // would end early or spill into another query parameter.
            EXPECT_EQ(seen.links[0].toString(QUrl::FullyEncoded), QString::fromLatin1(c.link)) << c.number;
        } else {
            EXPECT_TRUE(seen.links.isEmpty()) << c.number;
        }
    }
}

// Closes the page while the server's answer is still on its way. The coroutine must finish without
// the state it was started on, still writing the day's tally and the customer's new balance, but
// asking and printing nothing.
TEST_F(PosSave, APageClosedDuringTheSaveStillGetsItsTalliesWritten)
{
    PosState &s = opened(22, 11);
    const Picked before = shop;
    // Puts the customer on the recent list under another job first, so that seeing "sale" there
    // later proves that the save wrote it.
    runTask(OrvaneStore::touch(before, QStringLiteral("take")));
    addLine(s, 7, 2, 62.5);
    s.customer = shop;
    // The delay keeps the save suspended at its request, which leaves time to destroy the state
    // below.
    server.script("Documents/SaveDataInvoice", fake::Answer::delayed(600));

    // The task starts running at the call and returns at its first real wait, so the saving flag
    // is already set on the next line.
    QCoro::Task<> saving = s._saveFromCheckout(true);
    EXPECT_TRUE(s.saving);
    seen.shown = false;
    state.reset();
    // Without this the question hook would read the saving flag of a destroyed state.
    seen.state = nullptr;
    runTask(std::move(saving));

    ASSERT_EQ(savedBodies().size(), 1);
    // The customer is noted after the day's tally, each write a turn of its own.
    ASSERT_TRUE(test_support::waitUntil([] {
        const QList<RecentCustomer> noted = runTask(OrvaneStore::recent());
        return !noted.isEmpty() && noted[0].job == "sale";
    }));
    EXPECT_EQ(runTask(OrvaneStore::today()).s, 1);
    EXPECT_DOUBLE_EQ(runTask(OrvaneStore::today()).ss, 125);
    const QList<RecentCustomer> recent = runTask(OrvaneStore::recent());
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent[0].picked.accountId, shop.accountId);
    // 100 before the sale plus 125 on account makes 225.
    EXPECT_DOUBLE_EQ(recent[0].picked.balance, 225) << "the balance moved by the sale";
    EXPECT_TRUE(seen.previews.empty()) << "nothing after the save reaches a closed page";
    EXPECT_TRUE(seen.questions.isEmpty());
}

// A customer taken over from the source invoice comes without a known balance, so the slip must
// leave the balance fields empty instead of printing the picker's 0. A customer whose balance is
// known prints it as usual.
TEST_F(PosSave, AQueuedReturnWhoseCustomerCameFromItsSourcePrintsNoBalance)
{
    const struct Case {
        bool unknown;
        double pickerBalance;
        const char *before;
        // With an unknown balance the recent list keeps its 300. With a known one it takes the
        // picker's 100 less the returned 62.5, which is 37.5, whatever was listed before.
        double recentAfter;
    } cases[] = {
        {true, 0, "", 300},
        {false, 100, "100", 37.5},
    };
    for (const Case &c : cases) {
        PosState &s = opened(23, 13);
        AppSession::setOffline(true);
        // Set by hand, since the number was loaded before the session went offline.
        s.invNum = QStringLiteral("—");
        // Also resets the job to "sale" in each round, so the wait for "ret" below cannot be met
        // by the entry from the round before.
        runTask(OrvaneStore::touch(shop.withBalance(300), QStringLiteral("sale")));
        s.retInvId = 5001;
        // Five of item 7 on the source cover the one returned, so the quantity check lets the save
        // through.
        s.retSrc = {{7, 5}};
        addLine(s, 7, 1, 62.5);
        s.customer = shop.withBalance(c.pickerBalance);
        s.custBalanceUnknown = c.unknown;
        seen.previews.clear();

        runTask(s._saveFromCheckout(true));

        ASSERT_EQ(seen.previews.size(), 1u) << c.unknown;
        const LocalDoc &doc = *seen.previews[0].localDoc;
        EXPECT_EQ(savedFieldOf(doc, "doc.HowBill"), "Credit");
        EXPECT_EQ(savedFieldOf(doc, "doc.AccBalanceBefore"), c.before) << c.unknown;
        if (c.unknown) {
            EXPECT_EQ(savedFieldOf(doc, "doc.AccBalance"), "");
            EXPECT_EQ(savedFieldOf(doc, "doc.AccBalanceAfter"), "");
        }
        ASSERT_TRUE(test_support::waitUntil([&] {
            const QList<RecentCustomer> recent = runTask(OrvaneStore::recent());
            return !recent.isEmpty() && recent[0].job == "ret";
        }));
        EXPECT_DOUBLE_EQ(runTask(OrvaneStore::recent())[0].picked.balance, c.recentAfter) << c.unknown;
        // Opening the next state loads its book and accounts online, so the session must be back
        // before the loop goes round.
        AppSession::setOffline(false);
    }
}

// In this mode the page closes with one line of text about the result. Being offline decides
// first: the text is "oh.savedLocal" even when the slip was printed. Online, the preview's result
// chooses between the other two.
TEST_F(PosSave, TheOrvaneModeClosesThePageWithWhatBecameOfTheSale)
{
    const struct Case {
        bool offline;
        bool printed;
        const char *key;
    } cases[] = {
        {true, true, "oh.savedLocal"},
        {false, true, "oh.savedPrinted"},
        {false, false, "oh.saved"},
    };
    for (const Case &c : cases) {
        PosState &s = opened(22, 11);
        s.orvane = true;
        AppSession::setOffline(c.offline);
        // Taken before the save, because the closing text must name the number of this sale and
        // not the next one.
        const QString number = c.offline ? QStringLiteral("—") : s.invNum;
        s.invNum = number;
        addLine(s, 7, 1, 50);
        seen.previewResult = c.printed;
        seen.closedWith.clear();
        seen.rec.answerYes = false;

        runTask(s._saveFromCheckout(true));

        // The local text takes no number, as an offline sale has none from the server yet.
        const QString expected = c.offline ? L::t(c.key) : L::f(c.key, {number});
        EXPECT_EQ(seen.closedWith, QStringList{expected}) << c.key;
        AppSession::setOffline(false);
    }
}

// Both failures must leave the user where they were, with the cart and the checkout still open. A
// refusal shows the server's own text; a lost session shows no message and asks for the login
// once.
TEST_F(PosSave, ARefusedOrFailedSaveKeepsTheCartAndEndsTheSave)
{
    const struct Case {
        const char *what;
        std::optional<fake::Answer> answer; // none: the server dropped the session
        const char *message;
        int logins;
    } cases[] = {
        {"refused", fake::Answer::refusal("الحساب موقوف"), "Save failed | الحساب موقوف", 0},
        {"session lost", std::nullopt, nullptr, 1},
    };
    // The loop does not sign in again, so the case that drops the session has to stay last.
    for (const Case &c : cases) {
        PosState &s = opened(22, 11);
        addLine(s, 7, 1, 50);
        // Opened on purpose, so that finding it open afterwards means the failed save left it
        // alone.
        s.checkoutOpen = true;
        seen.rec.messages.clear();
        seen.logins = 0;
        if (c.answer)
            server.script("Documents/SaveDataInvoice", *c.answer);
        else
            server.dropSessions();

        runTask(s._saveFromCheckout(false));

        EXPECT_EQ(seen.rec.messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.what;
        EXPECT_EQ(seen.logins, c.logins) << c.what;
        EXPECT_EQ(s.lines.size(), 1) << c.what;
        EXPECT_TRUE(s.checkoutOpen) << c.what;
        EXPECT_FALSE(s.saving) << c.what;
    }
}

// The server may have saved it and answered nothing usable: the sale is held on the device, the
// user hears it may already be saved (before printing too), and the cart starts afresh.
TEST_F(PosSave, AnUnclearAnswerHoldsTheSaleTellsTheUserAndClearsTheCart)
{
    const struct Case {
        const char *what;
        // In each case the server does the work and then gives an answer without a usable id, so
        // the client can tell neither success nor failure.
        fake::Answer answer;
        bool payPrint;
    } cases[] = {
        {"work done, then an empty 200", fake::Answer::workDone(fake::Answer::empty()), false},
        {"work done, then a 200 page", fake::Answer::workDone(fake::Answer::html("<html>OK</html>")), true},
        {"work done, then ok:true without an id", fake::Answer::workDone(fake::Answer::json(R"({"ok":true})")), false},
    };
    const QString told = L::t("pos.savedLocal") + " | " + L::t("svc.outcomeUnknown");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round counts its own request; without this the second round would find two.
        server.clearRequests();
        PosState &s = opened(22, 11);
        addLine(s, 7, 1, 50);
        s.checkoutOpen = true;
        seen.rec.messages.clear();
        seen.questions.clear();
        seen.rec.answerYes = false;
        server.script("Documents/SaveDataInvoice", c.answer);

        runTask(s._saveFromCheckout(c.payPrint));

        EXPECT_EQ(savedBodies().size(), 1);
        const QList<PendingOp> queue = runTask(LocalStore::pending(AppSession::scope()));
        ASSERT_EQ(queue.size(), 1);
        // The queued sale is marked as possibly already saved, which sets it apart from one that
        // was never sent.
        EXPECT_TRUE(queue[0].outcomeUnknown());
        // Pay and print has no question to put the notice in, so it arrives as a message.
        // Otherwise the notice becomes the text of the print question.
        if (c.payPrint)
            EXPECT_EQ(seen.rec.messages, QStringList{told});
        else
            EXPECT_EQ(seen.questions, QStringList{told + " | " + L::t("prn.print")});
        EXPECT_TRUE(s.lines.isEmpty());
        EXPECT_FALSE(s.checkoutOpen);
        EXPECT_FALSE(s.saving);
        // The queue outlasts the state, so the held sale is removed to let the next case find
        // exactly one again.
        runTask(LocalStore::deleteOp(queue[0].id));
    }
}

// The message goes out after the sale is stored, so its failure is reported under the messaging
// title and must not bring the cart back or send the sale again.
TEST_F(PosSave, ASendThatFailsIsShownUnderItsTitleAndTheSaleStaysSaved)
{
    PosState &s = opened(22, 11);
    addLine(s, 7, 1, 50);
    server.script("Documents/WaSendInvoice", fake::Answer::withStatus(500));

    runTask(s._saveFromCheckout(true));

    EXPECT_EQ(savedBodies().size(), 1);
    EXPECT_EQ(seen.questions, QStringList{"WhatsApp API | " + L::t("wa.ask") + " | Yes"});
    EXPECT_EQ(seen.errors, QStringList{"WhatsApp API"});
    EXPECT_TRUE(s.lines.isEmpty());
    EXPECT_FALSE(s.saving);
}

// Direct printing needs both the mode and a receipt printer, and the page then closes after the
// print. Waiting for the preview depends on the mode alone, so the case without a printer waits
// too.
TEST_F(PosSave, TheOrvaneModePrintsStraightToASetPrinterAndWaitsForThePreview)
{
    const struct Case {
        bool orvane;
        const char *receiptPrinter;
        bool direct;
    } cases[] = {
        {false, "WIN:qel-receipt", false},
        {true, "", false},
        {true, "WIN:qel-receipt", true},
    };
    for (const Case &c : cases) {
        // An empty text stands for no receipt printer. It is set in each round because the setting
        // does not belong to the state.
        PrinterSettings::setDefaultMac(QString::fromLatin1(c.receiptPrinter));
        PosState &s = opened(22, 11);
        s.orvane = c.orvane;
        addLine(s, 7, 1, 50);
        seen.previews.clear();
        seen.rec.answerYes = false;

        runTask(s._saveFromCheckout(true));

        ASSERT_EQ(seen.previews.size(), 1u) << c.orvane << c.receiptPrinter;
        EXPECT_EQ(seen.previews[0].direct, c.direct) << c.orvane << c.receiptPrinter;
        EXPECT_EQ(seen.previews[0].popAfterPrint, c.direct) << c.orvane << c.receiptPrinter;
        EXPECT_EQ(seen.waited, QList<bool>{c.orvane}) << c.orvane << c.receiptPrinter;
        // Emptied for the next round, since the check above compares the whole list with a single
        // entry.
        seen.waited.clear();
    }
}
