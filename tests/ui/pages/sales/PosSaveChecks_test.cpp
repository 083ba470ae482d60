/*
 * Checks what the point-of-sale cart decides before a sale is sent: which entries are refused and
 * in which words, and which accounts, amounts and flags the payload carries. Each case builds a
 * new PosState on a signed-in session and sets its fields by hand. Some tests stop at the refusal
 * text, some build the payload from the computed totals and payment, and others run the whole
 * checkout and read the messages that its hooks left in the recorder. Books and account sets are
 * small JSON texts, so a case can leave an account out and see where the value then comes from.
 */
#include "core/Fmt.h"
#include "net/AccInfo.h"
#include "sync/AccGuard.h"
#include "support/TempDataDir.h"
#include "ui/pages/sales/PosFixture.h"

#include <gtest/gtest.h>

using namespace sales_test;

namespace {

// A book with its cash box 1101, sales account 4101 and discount account 4201.
BookDefaults bookOf(qint64 opt4 = 0, qint64 wid = 1)
{
    // The accounts here differ from the 1102, 4102 and 4202 used in an account set below, so a
    // payload value shows which of the two sources it came from.
    return BookDefaults(Js::parse(QStringLiteral(R"({"Tp":22,"Wid":%1,"BranchId":1,"AidSale":4101,"AidDis":4201,)"
                                                 R"("AidBox":1101,"Opt4":%2,"Opt7":0})")
                                      .arg(wid)
                                      .arg(opt4)
                                      .toUtf8()));
}

// Passing "{}" names no account at all, which is how a case makes the payload turn to the book.
ResetAccounts accountsOf(const char *json) { return ResetAccounts(Js::parse(QByteArray(json))); }

class PosSaveChecks : public ::testing::Test {
protected:
    // The refusals are compared as English text, so the language has to be set before a state
    // produces any.
    void SetUp() override { test_support::runTask(L::setLang("en")); }

    // Replaces the state held by the fixture, which destroys the previous one: a reference from an
    // earlier call must not be used after the next call.
    PosState &fresh(qint64 tp, qint64 opt5 = 0)
    {
        signInWith(opt5);
        state = std::make_unique<PosState>(tp, 11, rec.hooks());
        // Bit 27 of Opt4 makes the book demand a source invoice. Returns (22 is a sale, 23 a
        // return, 37 an order) get it by default, so a return test must set retInvId or swap the
        // book.
        state->book = bookOf(tp == 23 ? qint64(1) << 27 : 0);
        return *state;
    }

    // A line of the cart: item, quantity, unit factor.
    static void addLine(PosState &s, qint64 mid, double qty, double cu = 1, double price = 10)
    {
        auto line = std::make_shared<PosState::Line>();
        line->mid = mid;
        line->name = QStringLiteral("Item %1").arg(mid);
        line->qty = qty;
        // Quantity times factor gives base units: a quantity of 1 with a factor of 12 counts as
        // 12.
        line->cu = cu;
        line->price = price;
        s.lines.append(line);
    }

    static QString text(const JsonObject &p, const char *key) { return p.value(QString::fromLatin1(key)).text(); }
    static qint64 integer(const JsonObject &p, const char *key)
    {
        const JsonValue v = p.value(QString::fromLatin1(key));
        // The JSON type is part of the check: an integer field written as a real fails here, even
        // when the number is equal. The failure is not fatal, so the remaining fields are still
        // compared.
        EXPECT_TRUE(v.isInt()) << key;
        return v.integer();
    }
    static double real(const JsonObject &p, const char *key)
    {
        const JsonValue v = p.value(QString::fromLatin1(key));
        EXPECT_TRUE(v.isReal()) << key;
        return v.real();
    }

    test_support::TempDataDir dir;
    Recorder rec;
    // Declared last and so destroyed first, while the recorder that supplied its hooks still
    // exists.
    std::unique_ptr<PosState> state;
};

constexpr qint64 entryWithoutClient = 2;

Picked customer(qint64 aid, const QString &name = QStringLiteral("Shop"))
{
    return Picked{aid, 0, name, QStringLiteral("0500000001"), std::nullopt, 100};
}

}

TEST_F(PosSaveChecks, TheFirstFailingCheckRefusesTheSave)
{
    const struct Case {
        const char *what;
        qint64 tp;
        qint64 opt5;
        std::optional<Picked> buyer;
        bool withLine;
        // A null text means that the save must be allowed.
        const char *expected;
    } cases[] = {
        {"empty cart", 22, entryWithoutClient, std::nullopt, false, "Cart is empty"},
        {"an order without a customer", 37, entryWithoutClient, std::nullopt, true,
         "Orders require choosing a customer"},
        {"an order for the cash id", 37, entryWithoutClient, customer(-5), true, "Orders require choosing a customer"},
        {"a cash sale without the right", 22, 0, std::nullopt, true,
         "Mobile permissions require a customer before saving — choose one or enable “Mobile entry without customer”"},
        {"the cash id counts as no customer", 22, 0, customer(0), true,
         "Mobile permissions require a customer before saving — choose one or enable “Mobile entry without customer”"},
        {"a return whose book needs a source", 23, entryWithoutClient, customer(12001), true,
         "Source invoice not defined"},
        {"a customer made on the device is a customer", 37, 0, customer(-900001), true, nullptr},
        {"a cash sale with the right", 22, entryWithoutClient, std::nullopt, true, nullptr},
    };
    for (const Case &c : cases) {
        PosState &s = fresh(c.tp, c.opt5);
        // The sign of the id does not decide alone: 0 and -5 count as cash, while -900001 is a
        // real customer that was made on the device.
        s.customer = c.buyer;
        if (c.withLine)
            addLine(s, 1, 1);
        // An empty result means no objection. The value_or below turns a missing refusal into a
        // readable mismatch instead of reading an empty optional.
        const std::optional<QString> refusal = s._saveRefusal();
        if (c.expected)
            EXPECT_EQ(refusal.value_or("none"), QString::fromUtf8(c.expected)) << c.what;
        else
            EXPECT_FALSE(refusal) << c.what << ": " << refusal->toStdString();
    }
}

TEST_F(PosSaveChecks, AReturnIsHeldToItsSourceInBaseUnitsRoundedHalfToEven)
{
    const struct Case {
        const char *what;
        std::vector<std::pair<double, double>> lines; // quantity, unit factor
        double source;
        bool refused;
    } cases[] = {
        {"1.0125 against 1.012 (1012.5 rounds to 1012)", {{1.0125, 1}}, 1.012, false},
        {"1.0145 against 1.014 (1014.5 rounds to 1014)", {{1.0145, 1}}, 1.014, false},
        {"1.0015 against 1 (1001.5 rounds to 1002)", {{1.0015, 1}}, 1.0, true},
        {"one dozen is twelve", {{1, 12}}, 11, true},
        {"one dozen within twelve", {{1, 12}}, 12, false},
        {"two lines of one item add up", {{4, 1}, {1, 6}}, 9, true},
        {"a factor of 0 counts as 1", {{3, 0}}, 3, false},
    };
    for (const Case &c : cases) {
        PosState &s = fresh(23, entryWithoutClient);
        // Naming a source gets the return past the "Source invoice not defined" check, so the
        // quantities are what decides.
        s.retInvId = 77;
        s.retSrc = {{5, c.source}};
        for (const auto &[qty, cu] : c.lines)
            addLine(s, 5, qty, cu);
        const std::optional<QString> refusal = s._saveRefusal();
        if (c.refused)
            EXPECT_EQ(refusal.value_or("none"),
                      L::f("pos.retQtyOver", {QStringLiteral("Item 5"), Fmt::upTo(c.source)}))
                << c.what;
        else
            EXPECT_FALSE(refusal) << c.what << ": " << refusal->toStdString();
    }

    // Item 5 is within its source, so the refusal has to name item 6, which the source does not
    // hold.
    PosState &s = fresh(23, entryWithoutClient);
    s.retInvId = 77;
    s.retSrc = {{5, 10}};
    addLine(s, 5, 1);
    addLine(s, 6, 1);
    EXPECT_EQ(s._saveRefusal().value_or("none"), L::f("pos.retNotInSrc", {QStringLiteral("Item 6")}));
}

// The whole checkout is run here, so the refusal must come out as a single warning, the line must
// stay in the cart and the saving flag must be down again for another try.
TEST_F(PosSaveChecks, ARefusedSaveShowsItsWarningAndLeavesTheCartAsEntered)
{
    PosState &s = fresh(23, entryWithoutClient);
    s.retInvId = 77;
    s.retSrc = {{5, 1}};
    addLine(s, 5, 2);
    test_support::runTask(s._saveFromCheckout(true));
    EXPECT_EQ(rec.messages, QStringList{"Warning | " + L::f("pos.retQtyOver", {QStringLiteral("Item 5"), "1"})});
    EXPECT_EQ(s.lines.size(), 1);
    EXPECT_FALSE(s.saving);

    // Neither the account set nor the book give the sale a debit account.
    PosState &bare = fresh(22, entryWithoutClient);
    bare.book.reset();
    addLine(bare, 1, 1);
    // The recorder outlives the states, so the first warning would otherwise still be in the list.
    rec.messages.clear();
    test_support::runTask(bare._saveFromCheckout(false));
    EXPECT_EQ(rec.messages, QStringList{"Warning | " + L::t("pos.needBookAccs")});
}

// An account comes from the set if named there, otherwise from the book, and a customer takes the
// side where the money box would stand. A sale to 812 debits 812 and credits 4101; a return swaps
// the sides, debiting 4101 and crediting 812. An order is the exception: a credit account missing
// from its set stays 0 and is not filled from the book.
TEST_F(PosSaveChecks, ThePayloadTakesItsAccountsFromTheSetTheBookAndTheCustomer)
{
    const struct Case {
        const char *what;
        qint64 tp;
        const char *accounts;
        std::optional<Picked> buyer;
        qint64 debit, credit, discount, csaid, howBill;
        // Price 100 with 15% tax on top gives 115, paid in full on a cash sale (howBill 1). A sale
        // to a customer goes on account (howBill 2) with nothing paid.
        double payment;
    } cases[] = {
        {"cash sale, the set's accounts", 22, R"({"Debit":{"Aid":1102},"Credit":{"Aid":4102},"Discount":{"Aid":4202}})",
         std::nullopt, 1102, 4102, 4202, 0, 1, 115},
        {"cash sale, the book's accounts", 22, "{}", std::nullopt, 1101, 4101, 4201, 0, 1, 115},
        {"sale to account 812", 22, "{}", customer(812), 812, 4101, 4201, 812, 2, 0},
        {"the cash id is no customer and pays", 22, "{}", customer(-7), 1101, 4101, 4201, 0, 1, 115},
        {"return with a customer", 23, "{}", customer(812), 4101, 812, 4201, 812, 2, 0},
        {"order without a credit account keeps 0", 37, R"({"Debit":{"Aid":1101}})", customer(812), 812, 0, 4201, 812,
         2, 0},
    };
    for (const Case &c : cases) {
        PosState &s = fresh(c.tp, entryWithoutClient);
        s.resetAccs = accountsOf(c.accounts);
        s.customer = c.buyer;
        addLine(s, 1, 1, 1, 100);
        s.taxRate = 15;
        const CartTotals totals = s._compute();
        // The payload is built directly from the totals and the payment, so neither the refusal
        // checks nor the server take part.
        const JsonObjectPtr p = s._savePayload(totals, s._payment(totals));
        EXPECT_EQ(integer(*p, "GetDebt"), c.debit) << c.what;
        EXPECT_EQ(integer(*p, "GetAccDebt"), c.debit) << c.what;
        EXPECT_EQ(integer(*p, "GetCredit"), c.credit) << c.what;
        EXPECT_EQ(integer(*p, "GetAccCredit"), c.credit) << c.what;
        EXPECT_EQ(integer(*p, "GetAccDis"), c.discount) << c.what;
        EXPECT_EQ(integer(*p, "GetCSAID"), c.csaid) << c.what;
        EXPECT_EQ(integer(*p, "GetHowBill"), c.howBill) << c.what;
        EXPECT_EQ(real(*p, "GetPayment"), c.payment) << c.what;
        EXPECT_EQ(real(*p, "GetPOS_Payment"), c.payment) << c.what;
        EXPECT_EQ(integer(*p, "GetPOS_Returned"), 0) << c.what;
        // The phone is written as text only when a customer counts; the cash id -7 has a phone in
        // its record and must still not send it.
        EXPECT_EQ(p->value(u"Phone").isText(), c.csaid != 0) << c.what;
    }
}

TEST_F(PosSaveChecks, AnOrderOfASerialItemIsBlockedAndCarriesItsSerialBlock)
{
    PosState &s = fresh(37, entryWithoutClient);
    s.customer = customer(812);
    s.fromMarket = true;
    s.branchIds = {0, 2};
    // The selection is an index into branchIds, not an id: index 1 yields branch 2.
    s.branchSel = 1;
    // With nothing but the "Not selected" entry to choose from, the payload falls back to the
    // delegate of the signed-in user and leaves the name empty.
    s.delegateIds = {0};
    s.delegateNames = {QStringLiteral("Not selected")};
    // In order: item, name, price, serial, expense, colour and size, as the serial block below
    // shows.
    SerialPreset preset{9, QStringLiteral("Phone X"), 250, QStringLiteral("SN-77"), 180, 2, 3};
    s._addPresetLine(preset);
    ASSERT_EQ(s.lines.size(), 1);
    const CartTotals totals = s._compute();
    const JsonObjectPtr p = s._savePayload(totals, s._payment(totals));
    EXPECT_EQ(integer(*p, "IsBlocked"), 1);
    EXPECT_EQ(integer(*p, "GetIsOrder"), 1);
    EXPECT_EQ(integer(*p, "FromMarket"), 1);
    EXPECT_EQ(integer(*p, "MarketDeliveryBranchID"), 2);
    EXPECT_EQ(integer(*p, "GetDelegateID"), AppSession::user().delegateId()) << "only \"Not selected\" is listed";
    EXPECT_EQ(text(*p, "GetDName"), "");
    const JsonObject &line = *(*p->value(u"MatsLS").list())[0].object();
    EXPECT_EQ(text(line, "SerialRow"), "SN-77");
    EXPECT_EQ(text(line, "SerialJSON"),
              R"([{"Selected":true,"Serial":"SN-77","MID":9,"WID":1,"ColorID":2,"SizeID":3,"Quant":1.0,)"
              R"("Price":250.0,"Expense":180.0,"SaleVal":250.0,"OnOrder":1,"Blocked":1}])");
}

// On a return the customer replaces the credit account. Customer 4101 therefore meets the debit
// account 4101, and the warning must carry the customer's name "Self", not "Sales" from the
// account set.
TEST_F(PosSaveChecks, OneAccountOnBothSidesIsRefusedWithTheNameOfWhoHoldsIt)
{
    PosState &s = fresh(23, entryWithoutClient);
    // The plain book drops the demand for a source invoice, which would otherwise refuse this
    // return before the accounts are compared.
    s.book = bookOf();
    s.resetAccs = accountsOf(R"({"Debit":{"Aid":4101,"Name":"Sales"},"Credit":{"Aid":1101,"Name":"Box"}})");
    s.customer = customer(4101, QStringLiteral("Self"));
    addLine(s, 1, 1);
    test_support::runTask(s._saveFromCheckout(false));
    EXPECT_EQ(rec.messages, QStringList{"Warning | " + AccGuard::message("acc.sameSave", 4101, QStringLiteral("Self"))});
    EXPECT_FALSE(s.saving);
}
