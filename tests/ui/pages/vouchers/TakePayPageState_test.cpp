/*
 * Checks the rules of the voucher's state without building a page: how a line's amount is spread
 * over open invoices, what may be saved, and what the request and the local document contain. The
 * helpers sign in from a ready-made answer, build invoices from JSON and put them on a line.
 * Whether invoices are paid oldest first or by hand is read from the session, so a test signs in
 * with the mode it needs before it types an amount. Typing means writing the field's text and then
 * calling the handler that works it through.
 */
#include "core/L.h"
#include "net/LoginResponse.h"
#include "net/Js.h"
#include "net/Json.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/pages/vouchers/TakePayPageState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test_support::runTask;
using State = TakePayPageState;

constexpr qint64 oldestFirst = 1;

// Signs in with no server involved. The values come back later: branch 3 and book 4 in the
// payload, and the book's name with its outer spaces trimmed in the local document.
void signInWith(qint64 opt5)
{
    const QByteArray answer =
        QStringLiteral(R"({"ok":true,"User":{"Uid":5,"BranchId":3},"Perms":{"Opt5":%1},)"
                       R"("Menu":{"Take":[{"Prop":4,"Name":" Main receipts "}],"Pay":[]}})")
            .arg(opt5)
            .toUtf8();
    AppSession::signIn(LoginResponse(Js::parse(answer)), QStringLiteral("demo"), QStringLiteral("ali"), true);
}

OpenInvoiceRow invoice(qint64 id, double remaining, const QString &date = QStringLiteral("2026-01-01"),
                       const QString &num = QString(), qint64 age = 0, qint64 delegate = 0)
{
    // Each arg() call fills the lowest placeholders still left, so the calls must keep the order
    // of the numbers. Date and number go in together, which keeps a percent sign in one from being
    // taken for a placeholder.
    return OpenInvoiceRow(Js::parse(QStringLiteral(R"({"Id":%1,"IType":22,"Remaining":%2,"IDate":"%3","INum":"%4",)"
                                                   R"("Book":"B","AgeDays":%5,"DelegateID":%6})")
                                        .arg(id)
                                        .arg(remaining)
                                        .arg(date, num.isEmpty() ? QString::number(id) : num)
                                        .arg(age)
                                        .arg(delegate)
                                        .toUtf8()));
}

// Invoice n gets id n and the date January n, so ordering keeps the sequence given and a test can
// address allocs by position. The limit 0 means that none of them counts as old.
State::Line lineOver(const std::vector<double> &remaining, qint64 aid = 101, double balance = 0)
{
    State::Line line;
    line.acc = Picked{aid, 0, QStringLiteral("1201 — Cash customers"), std::nullopt, std::nullopt, balance};
    QList<OpenInvoiceRow> rows;
    for (size_t i = 0; i < remaining.size(); ++i)
        rows.append(invoice(qint64(i + 1), remaining[i], QStringLiteral("2026-01-%1").arg(i + 1, 2, 10, QChar('0'))));
    line.allocs = State::_ordered(rows, 0);
    return line;
}

void typeAmount(State::Line &line, const QString &text)
{
    line.amountCtrl = text;
    State::_amountChanged(line);
}

// A ticked invoice gives its amount and an unticked one the negative, so money left on an unticked
// invoice shows up as a mismatch. For zero the sign makes no difference, as -0.0 equals 0.0.
std::vector<double> amounts(const State::Line &line)
{
    std::vector<double> out;
    for (const State::Alloc &a : line.allocs)
        out.push_back(a.on ? a.amount : -a.amount);
    return out;
}

QString encoded(const JsonObjectPtr &body) { return QString::fromUtf8(Json::encode(JsonValue(body))); }

class TakePayState : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(L::setLang(QStringLiteral("en")));
        // By hand is the default here; the tests for oldest first sign in again with the bit set.
        // English is chosen first because some expected texts are written out in the tests.
        signInWith(0);
    }

    // A state that could be saved as soon as it has a line: book, number and cash account are
    // filled in, and the time is fixed so that dates in the output can be compared.
    State fresh(qint64 tp = 7)
    {
        State s(tp, QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        s._prop = 4;
        s._number = QStringLiteral("17");
        s._cash = Picked{9, 0, QStringLiteral("181 — Main box"), std::nullopt, std::nullopt, 0};
        return s;
    }

    test_support::TempDataDir dir;
};

// Ticked amounts; an unticked one shows as minus its amount (always 0 here).
struct OldestCase {
    const char *what;
    std::vector<double> remaining;
    const char *typed;
    std::vector<double> expected;
};

// In the first case 500 pays 200, then 250, and leaves 50 for an invoice of 100. In the last,
// 0.105 is rounded to 0.11, so 0.3 leaves 0.19 for the second although it owes 0.2.
const OldestCase oldestCases[] = {
    {"the whole line spreads over three", {200, 250, 100}, "500", {200, 250, 50}},
    {"runs out on the first", {200, 250, 100}, "120", {120, 0, 0}},
    {"two invoices", {60, 70}, "100", {60, 40}},
    {"lowered", {60, 70}, "50", {50, 0}},
    {"nothing", {60, 70}, "0", {0, 0}},
    {"more than is owed leaves the rest", {60, 70}, "500", {60, 70}},
    {"Arabic-Indic digits and a comma", {60, 70}, "٧٠,٥", {60, 10.5}},
    {"a credit takes nothing and gives nothing", {60, -50, 70}, "100", {60, 0, 40}},
    {"a settled invoice is never ticked", {0, 70}, "100", {0, 70}},
    {"cents are rounded per step", {0.105, 0.2}, "0.3", {0.11, 0.19}},
};

}

TEST_F(TakePayState, OldestFirstPaysTheOldestInFullUntilTheLineRunsOut)
{
    signInWith(oldestFirst);
    for (const OldestCase &c : oldestCases) {
        State::Line line = lineOver(c.remaining);
        typeAmount(line, QString::fromUtf8(c.typed));
        const std::vector<double> got = amounts(line);
        // Fatal, because the loop below reads both lists by the same index.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.what << " #" << i;
        EXPECT_LE(State::_allocTotal(line), line.amount + 1e-9) << c.what;
    }
}

TEST_F(TakePayState, SummaryCountsTheInvoicesAndNamesTheMode)
{
    signInWith(oldestFirst);
    State::Line line = lineOver({200, 250});
    typeAmount(line, "0");
    EXPECT_EQ(line.invSummary, "(2)  Allocated: 0.00 of 0.00  ·  " + L::t("tp.inv.oldest"));
    line.allocs.clear();
    // Typing an amount refreshes the summary by itself; after the list is emptied directly it has
    // to be asked for.
    State::_refreshInvSummary(line);
    EXPECT_EQ(line.invSummary, L::t("tp.inv.none"));
}

TEST_F(TakePayState, TickingTakesWhatIsLeftOfTheLineAndLoweringTheLineTakesItBackInOrder)
{
    State::Line line = lineOver({60, 70, -20});
    typeAmount(line, "100");
    EXPECT_EQ(amounts(line), (std::vector<double>{0, 0, 0})) << "manual mode allocates nothing by itself";

    EXPECT_TRUE(State::_tick(line, 0, true));
    // The second invoice owes 70, but the line has only 100 - 60 = 40 left, so it takes 40 and
    // shows that in its field.
    EXPECT_TRUE(State::_tick(line, 1, true));
    EXPECT_EQ(amounts(line), (std::vector<double>{60, 40, 0}));
    EXPECT_EQ(line.allocs[1].ctrl, "40");
    EXPECT_FALSE(State::_tick(line, 2, true)) << "the line is used up";

    // The amounts are cut in the order of the list: the first invoice keeps 30 of its 60, nothing
    // remains for the second, and it loses both its tick and its text.
    typeAmount(line, "30");
    EXPECT_EQ(amounts(line), (std::vector<double>{30, 0, 0}));
    EXPECT_FALSE(line.allocs[1].on);
    EXPECT_EQ(line.allocs[1].ctrl, "");

    // The two ordinary invoices owe 130 together, so 200 leaves room for sure. The refusal that
    // follows is therefore due to the credit itself and not, as before, to a line that is used up.
    typeAmount(line, "200");
    EXPECT_FALSE(State::_tick(line, 2, true)) << "a credit invoice cannot be ticked";
    EXPECT_FALSE(line.allocs[2].on);
    EXPECT_TRUE(State::_tick(line, 0, false));
    EXPECT_EQ(amounts(line), (std::vector<double>{0, 0, 0}));

    typeAmount(line, "0");
    EXPECT_FALSE(State::_tick(line, 0, true));
}

TEST_F(TakePayState, TypedAmountsStayWithinTheLineAndTheInvoice)
{
    State::Line line = lineOver({60, 70, -20});
    typeAmount(line, "100");
    State::_tick(line, 0, true);

    struct Typed {
        int index;
        const char *text, *shown;
        double amount;
        bool on;
    };
    // The steps build on each other, starting with 60 on invoice 0 and 40 free. An invoice's own
    // amount does not count against its room: in the last step invoice 0 already holds 60 of 100
    // and still gets its full 60. A text that had to be cut is rewritten, so "80" becomes "40",
    // while one within the room stays as typed.
    const Typed steps[] = {
        {1, "80", "40", 40, true},    // the line has 40 left
        {1, "30", "30", 30, true},    // within the room, as typed
        {1, "-5", "-5", 0, false},    // a negative text stays and counts 0
        {1, "0", "0", 0, false},
        {2, "15", "", 0, false},      // a credit owes nothing
        {0, "١٠٠", "60", 60, true},   // the invoice owes 60
    };
    for (const Typed &t : steps) {
        line.allocs[t.index].ctrl = QString::fromUtf8(t.text);
        State::_payTyped(line, t.index);
        EXPECT_EQ(line.allocs[t.index].ctrl, QString::fromUtf8(t.shown)) << t.text;
        EXPECT_DOUBLE_EQ(line.allocs[t.index].amount, t.amount) << t.text;
        EXPECT_EQ(line.allocs[t.index].on, t.on) << t.text;
        EXPECT_LE(State::_allocTotal(line), line.amount) << t.text;
    }
}

TEST_F(TakePayState, InvoicesAreOrderedByDateThenNumberThenTheServersOrder)
{
    const QList<OpenInvoiceRow> rows = {
        invoice(1, 10, "", "1"),           invoice(2, 10, "2026-02-01", "10"), invoice(3, 10, "2026/02/01", "9"),
        invoice(4, 10, "2026-01-05", "٣"), invoice(5, 10, "2026-01-05", "3"),  invoice(6, 10, "not a date", "0"),
    };
    QList<qint64> ids;
    for (const State::Alloc &a : State::_ordered(rows, 0))
        ids << a.row.id();
    // 4 and 5 share a date, and their numbers are equal once the Arabic-Indic digit is read, so
    // the server's order decides. 3 and 2 have the same date in two spellings, and 9 comes before
    // 10 because the numbers are compared as numbers; as text "10" would be first.
    EXPECT_EQ(ids, (QList<qint64>{4, 5, 3, 2, 6, 1})) << "unreadable dates come last, by number";
}

TEST_F(TakePayState, AnInvoiceOlderThanTheDelegatesDaysIsOldAndKeepsItsDelegate)
{
    const QList<OpenInvoiceRow> rows = {invoice(1, 10, "2026-01-01", "1", 31, 7),
                                        invoice(2, 10, "2026-01-02", "2", 30, 7)};
    // Only more days than the limit make an invoice old: 31 against 30 is, 30 is not. A limit of 0
    // switches the check off, as the last line of this block shows.
    const QList<State::Alloc> limited = State::_ordered(rows, 30);
    EXPECT_TRUE(limited[0].old);
    EXPECT_FALSE(limited[1].old);
    EXPECT_EQ(limited[0].delegateId, 7);
    EXPECT_FALSE(State::_ordered(rows, 0)[0].old);

    State s = fresh();
    s._delegates = {NamedItem(Js::parse(R"({"Id":"4","Name":"Sami"})")),
                    NamedItem(Js::parse(R"({"Id":"8","Name":"Sami"})"))};
    State::Alloc alloc = limited[0];
    EXPECT_TRUE(s._pickDelegate(alloc, "Sami"));
    EXPECT_EQ(alloc.delegateId, 4) << "the first of two with one name";
    EXPECT_EQ(s._delName(4), "Sami");
    // An id missing from the list is shown as its number, while 0 has a text of its own for no
    // delegate.
    EXPECT_EQ(s._delName(5), "#5");
    EXPECT_EQ(s._delName(0), L::t("tp.inv.noDelegate"));
}

TEST_F(TakePayState, PayloadLinesSplitTheLineOverItsTickedInvoicesAndTheRest)
{
    State s = fresh();
    s._noteCtrl = QStringLiteral("voucher note");
    State::Line &line = s._lines.first();
    // Replaces the whole line, so the flags and delegates are set after it. They are set by hand
    // because lineOver() marks no invoice as old.
    line = lineOver({60, 70});
    line.allocs[0].old = true;
    line.allocs[0].delegateId = 6;
    line.allocs[1].delegateId = 9;
    typeAmount(line, "100");
    State::_tick(line, 0, true);
    line.allocs[1].ctrl = QStringLiteral("30");
    State::_payTyped(line, 1);

    // The 100 is split into 60 and 30 for the ticked invoices and a last line of 10 without an
    // invoice, so that the parts add up to what was typed.
    const QList<State::Out> outs = s._buildOutLines(s._savedLines());
    ASSERT_EQ(outs.size(), 3);
    EXPECT_EQ(outs[0].invIid, 1);
    EXPECT_EQ(outs[0].delegateId, 6) << "an old invoice credits its delegate";
    EXPECT_EQ(outs[1].delegateId, 0) << "a recent one credits none";
    EXPECT_EQ(outs[1].note, L::t("tp.inv.note") + " :: 2 :: 2026-01-02");
    EXPECT_DOUBLE_EQ(outs[2].amount, 10);
    EXPECT_EQ(outs[2].invIid, 0);
    EXPECT_EQ(outs[2].note, "voucher note");
    // With no voucher note, the rest gets a standard text. The lines built earlier keep the old
    // note, but the payload's own note is made from the title and number, since the field is empty
    // by then.
    s._noteCtrl.clear();
    EXPECT_EQ(s._buildOutLines(s._savedLines())[2].note, L::t("tp.inv.rest"));

    const JsonObjectPtr payload = s._payload(outs, State::_outTotal(outs));
    // A fixed value makes the result comparable. The key comes out second although it is inserted
    // last, so the payload already holds a place for it and only the value is replaced.
    payload->insert("GetGUID", "g");
    // Comparing the encoded text also pins the order of the keys and the form of the numbers, such
    // as 100.0 for a total and 0 for an id.
    EXPECT_EQ(encoded(payload),
              R"({"GetPID":0,"GetGUID":"g","GetPnum":"17","GetPdoc":"","GetBook":"A","GetMyNum":"",)"
              R"("GetPDate":"2026-03-14","GetTotal":100.0,"GetCID":0,"GetCValue":1,"RateMain":1,)"
              R"("GetNote":"Receipt voucher : 17","GetDrem":"","GetTp":7,"GetAcc181":9,"GetAccDis":0,)"
              R"("GetDState":0,"GetBranchID":3,"GetPropID":4,"GetProjId":0,"GetLic":0,"GetIsPending":0,)"
              R"("GetDis":0,"GetTotDis":0,"XCenter":"","Lines":[)"
              R"({"GetOrd":1,"GetAccount":101,"GetTotal":60.0,"GetDis":0,"GetNote":")"
                  + L::t("tp.inv.note")
                  + R"( :: 1 :: 2026-01-01","GetCID":0,"GetCid_Rate":1,"GetDt2":"2026-03-14","ChequeState":2,)"
                    R"("GetInvIID":1,"GetInvNum":"1","GetInvBook":"B","GetInvType":22,"GetLastPay":0,"GetDelegateID":6},)"
                    R"({"GetOrd":2,"GetAccount":101,"GetTotal":30.0,"GetDis":0,"GetNote":")"
                  + L::t("tp.inv.note")
                  + R"( :: 2 :: 2026-01-02","GetCID":0,"GetCid_Rate":1,"GetDt2":"2026-03-14","ChequeState":2,)"
                    R"("GetInvIID":2,"GetInvNum":"2","GetInvBook":"B","GetInvType":22,"GetLastPay":0,"GetDelegateID":0},)"
                    R"({"GetOrd":3,"GetAccount":101,"GetTotal":10.0,"GetDis":0,"GetNote":"voucher note","GetCID":0,)"
                    R"("GetCid_Rate":1,"GetDt2":"2026-03-14","ChequeState":0,"GetInvIID":0,"GetInvNum":"",)"
                    R"("GetInvBook":"","GetInvType":0,"GetLastPay":0,"GetDelegateID":0}]})")
        << "the note is stamped with the title and the number";
}

TEST_F(TakePayState, TheRestBelowHalfACentIsDroppedAndAnUntickedLineGoesAsTyped)
{
    struct RestCase {
        const char *typed;
        int lines;
        double total;
    };
    // With 100 paid on the invoice, 100.01 leaves 0.01 and gives a second line. 100.004 leaves
    // 0.004, less than 0.005, so it is dropped and the total becomes 100.
    for (const RestCase &c : {RestCase{"100.01", 2, 100.01}, RestCase{"100.004", 1, 100}}) {
        State s = fresh();
        State::Line &line = s._lines.first();
        line = lineOver({100});
        typeAmount(line, c.typed);
        State::_tick(line, 0, true);
        const QList<State::Out> outs = s._buildOutLines(s._savedLines());
        EXPECT_EQ(outs.size(), c.lines) << c.typed;
        EXPECT_NEAR(State::_outTotal(outs), c.total, 1e-9) << c.typed;
    }
    State s = fresh();
    State::Line &line = s._lines.first();
    line = lineOver({});
    // With no invoices there is nothing to split, so the third decimal survives.
    typeAmount(line, "10.005");
    EXPECT_DOUBLE_EQ(s._buildOutLines(s._savedLines())[0].amount, 10.005);
}

TEST_F(TakePayState, TheSaveIsRefusedWithoutCashOrLinesOrWithTheCashAccountOnALine)
{
    State s = fresh();
    // Account 9 is also the cash account set by fresh(), which is what brings on the refusal
    // below.
    s._lines.first() = lineOver({}, 9);
    typeAmount(s._lines.first(), "5");
    s._addLine();
    typeAmount(s._lines.last(), "7");
    EXPECT_DOUBLE_EQ(s._footTotal(), 12) << "the foot counts a line without an account";
    // The second line has an amount but no account, so it counts in the foot, 5 + 7 = 12, yet is
    // left out of what is saved.
    EXPECT_EQ(s._savedLines().size(), 1);
    EXPECT_EQ(s._refusal(s._savedLines()), L::f("acc.sameSave", {"1201 — Cash customers (#9)"}));

    s._lines.first().acc->accountId = -900001;
    EXPECT_EQ(s._refusal(s._savedLines()), L::t("tp.custNotSent")) << "a customer made on the device cannot be collected from yet";
    // The key is read afresh for each call, so the two calls remove two different lines and leave
    // the list empty.
    s._removeLine(s._lines.first().key);
    s._removeLine(s._lines.first().key);
    EXPECT_TRUE(s._lines.isEmpty());
    s._cash.reset();
    // Both the cash account and the lines are missing now, so this also fixes which is reported
    // first.
    EXPECT_EQ(s._refusal(s._savedLines()), L::t("tp.needCash"));
}

TEST_F(TakePayState, EveryGuidIsANewVersionFourUuid)
{
    // The 4 that opens the third group is the UUID version, and 8, 9, a or b at the start of the
    // fourth is the variant.
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString guid = State::_guid();
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST_F(TakePayState, TheLocalDocumentCarriesTheTotalsTheLinesAndTheBalanceAfter)
{
    for (const qint64 tp : {7, 8}) {
        State s = fresh(tp);
        // The payment runs without a book, in which case the book's name falls back to the
        // voucher's title.
        s._prop = tp == 7 ? 4 : 0;
        // A dash stands for a number not yet given: the document leaves its number blank, but the
        // note still shows the dash.
        s._number = QStringLiteral("—");
        s._lines.first() = lineOver({}, 101, 250);
        typeAmount(s._lines.first(), "60");
        s._addLine();
        s._lines.last() = lineOver({}, 101, 250);
        typeAmount(s._lines.last(), "40");
        const QList<State::Line> saved = s._savedLines();
        const QList<State::Out> outs = s._buildOutLines(saved);
        const JsonObjectPtr payload = s._payload(outs, State::_outTotal(outs));
        const LocalDoc doc = s._buildLocalDoc(outs, "2026-03-14", *payload, saved, 100);
        auto field = [&](const char *key) { return *doc.fields.find(QString::fromLatin1(key)); };
        EXPECT_EQ(field("doc.Title"), tp == 7 ? "Receive voucher" : "Payment voucher");
        EXPECT_EQ(field("doc.BookName"), tp == 7 ? "Main receipts" : "Payment voucher");
        EXPECT_EQ(field("doc.INum"), "");
        EXPECT_EQ(field("doc.Note"), s._title() + " : —");
        EXPECT_EQ(field("totals.Debit"), tp == 7 ? "100" : "0");
        EXPECT_EQ(field("totals.Credit"), tp == 7 ? "0" : "100");
        EXPECT_EQ(field("totals.Count"), "2");
        // Both lines are on the same account, so the full 100 counts: a receipt lowers the balance
        // from 250 to 150, a payment raises it to 350.
        EXPECT_EQ(field("doc.AccBalance"), tp == 7 ? "150" : "350");
        EXPECT_EQ(field("totals.SubTotalText"), field("totals.NetText"));
        EXPECT_FALSE(field("totals.NetText").isEmpty());
        ASSERT_EQ(doc.rows.size(), 2);
        EXPECT_EQ(*doc.rows[1].find("line.AccNo"), "1201");
        EXPECT_EQ(*doc.rows[1].find("line.AccName"), "Cash customers");
        EXPECT_EQ(*doc.rows[1].find(tp == 7 ? "line.Debit" : "line.Credit"), "40");
        // The unused side of a row stays blank, unlike in the totals, where it is written as 0.
        EXPECT_EQ(*doc.rows[1].find(tp == 7 ? "line.Credit" : "line.Debit"), "");
        EXPECT_EQ(*doc.rows[1].find("line.InvNum"), "0");
    }
    // The account text is split at the dash. With no number in front of it, the number is empty
    // and the name stays whole, dash included; a text without a dash is all name.
    EXPECT_EQ(State::_accNoOf("— Cash"), "");
    EXPECT_EQ(State::_accNameOf("— Cash"), "— Cash");
    EXPECT_EQ(State::_accNameOf("Walk-in"), "Walk-in");
}
