/*
 * Runs the customer, return-source and checkout code of PosState against a scripted fake server
 * and checks the fields and messages it leaves behind. runTask drives a task to its end, while a
 * task kept in a variable is already under way, so a test can change the customer or the tax while
 * an answer is pending. Tests of dialogs set nextCustomer or pickIndex before the call and read
 * offered and rec afterwards. The later tests follow a cart through totals, payment, payload and
 * local document, since each stage carries the names on separately.
 */
#include "data/Data.h"
#include "net/EssentialsInfo.h"
#include "net/JsonList.h"
#include "ui/pages/sales/PosServerTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sales_test;
using test_support::runTask;

namespace {

// A phone left out is nullopt, not an empty string; that is the state in which loading the list
// row fills it in.
Picked customer(qint64 aid, const QString &name, std::optional<QString> phone = std::nullopt)
{
    Picked p;
    p.accountId = aid;
    p.name = name;
    p.phone = phone;
    return p;
}

// Keys left out of the JSON are part of the test: a row without GetCu, for example, must count
// with a factor of 1.
ReturnLineRow returnLine(const QString &json) { return ReturnLineRow(Js::parse(json.toUtf8())); }

SourceInvoiceRow invoiceRow(const QString &json) { return SourceInvoiceRow(Js::parse(json.toUtf8())); }

using PosCustomerTest = PosServerTest;

}

TEST_F(PosCustomerTest, OfTwoQuickChoicesTheSecondCustomersDataLandsEvenWhenTheFirstAnswersLast)
{
    PosState &s = fresh();
    // The first customer's list answers late, after the second one's.
    server.script("Accounts/CustSuppList", fake::Answer::delayed(400));
    s._setCustomer(customer(12001, "First"));
    // A QCoro task starts running when it is called, so this request goes out for 12001 and meets
    // the scripted delay before the next line changes the customer. Running it to its end here
    // would remove the overlap under test.
    QCoro::Task<> first = s._loadCustVat();
    s._setCustomer(customer(12002, "Second", "0500"));
    runTask(s._loadCustVat());
    // The outdated load has to finish before the checks, otherwise its answer could not yet have
    // overwritten anything.
    test_support::runTask(std::move(first));
    ASSERT_TRUE(s.customer);
    EXPECT_EQ(s.customer->accountId, 12002);
    EXPECT_EQ(s.custAccNo, "1200-12002");
    EXPECT_TRUE(s.custVat.isEmpty()) << "the first customer's tax number landed on the second";
    EXPECT_EQ(s.customer->phone, "0500") << "a customer with a phone keeps it";
}

TEST_F(PosCustomerTest, ACustomerWithoutAPhoneGetsItsListRowsPhoneAndACashCustomerLoadsNothing)
{
    PosState &s = fresh();
    nextCustomer = customer(12001, "First");
    runTask(s._chooseCustomer());
    runTask(s._loadCustVat());
    EXPECT_TRUE(s.custVat.startsWith('3')) << s.custVat.toStdString();
    EXPECT_EQ(s.custAddress, QString::fromUtf8("الرياض"));
    ASSERT_TRUE(s.customer->phone);
    EXPECT_FALSE(s.customer->phone->isEmpty());
    EXPECT_EQ(s.customer->email, "c501@example.com");

    // The count is compared with itself because the load for 12001 has already read the list.
    // Account id 0 has no list row, so the load must return without a request and leave the fields
    // empty.
    const qint64 reads = server.countOf("Accounts/CustSuppList");
    s._setCustomer(customer(0, "Cash"));
    runTask(s._loadCustVat());
    EXPECT_EQ(server.countOf("Accounts/CustSuppList"), reads);
    EXPECT_TRUE(s.custVat.isEmpty());
    EXPECT_TRUE(s.custAccNo.isEmpty());
}

TEST_F(PosCustomerTest, DroppingTheCustomerClearsItsDataAtOnceAndALateLoadCannotBringItBack)
{
    PosState &s = fresh();
    nextCustomer = customer(12001, "First");
    runTask(s._chooseCustomer());
    runTask(s._loadCustVat());
    ASSERT_FALSE(s.custVat.isEmpty());
    server.script("Accounts/CustSuppList", fake::Answer::delayed(300));
    // The load begins while 12001 is still chosen and is answered 300 ms later, when there is no
    // customer at all. It must then compare against the current choice before it writes, and must
    // not dereference the empty customer.
    QCoro::Task<> late = s._loadCustVat();
    s._setCustomer(std::nullopt);
    test_support::runTask(std::move(late));
    EXPECT_TRUE(s.custVat.isEmpty());
    EXPECT_TRUE(s.custAddress.isEmpty());
    EXPECT_FALSE(s.creditLimit);
    EXPECT_EQ(s._custBtnText(), "Cash");
}

TEST(PosCustomerButton, NamesAreCutAfter14CharactersNeverInsideAPair)
{
    // Exactly 14 characters stay whole; from 15 on, 14 are kept and an ellipsis is added. An emoji
    // is one character but two UTF-16 units: 13 letters and an emoji are 14 characters in 15
    // units, so a cut by units at 14 would leave half a surrogate pair.
    const struct {
        QString name, shown;
    } cases[] = {
        {"Fourteen chars", "Fourteen chars"},
        {"Fifteen chars!!", "Fifteen chars!…"},
        {QString("abcdefghijklm") + QString::fromUtf8("😀") + "z", QString("abcdefghijklm") + QString::fromUtf8("😀") + "…"},
        {QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"), QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀…")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PosState::_cutText(c.name, 14), c.shown) << c.name.toStdString();
}

TEST_F(PosCustomerTest, ASourceInvoiceReplacesTheCartAndOnlyItsItemsMayBeAdded)
{
    PosState &s = fresh(23, 13);
    runTask(s._init());
    // This line must be gone after the pick; the size and first-item checks below would fail if
    // the source rows were appended to it.
    s._addToCart(item(1001, 5), "typed before", 5);
    // The expected invoices and rows are read through the same calls beforehand, so the test does
    // not depend on which documents the fake company holds.
    const QList<SourceInvoiceRow> invoices = runTask(Api::sourceInvoices(1, 0));
    ASSERT_FALSE(invoices.isEmpty());
    const QList<ReturnLineRow> rows = runTask(Api::returnRows(invoices.first().iid(), 23));
    ASSERT_FALSE(rows.isEmpty());
    pickIndex = 0;
    runTask(s._retSrcPick());
    EXPECT_EQ(offered.size(), invoices.size());
    EXPECT_EQ(s.retInvId, invoices.first().iid());
    ASSERT_EQ(s.lines.size(), rows.size());
    EXPECT_EQ(s.lines.first()->mid, rows.first().getMID());
    EXPECT_TRUE(s.cartShown);
    EXPECT_FALSE(s.busy);
    EXPECT_EQ(s.retInvNum, invoices.first().iNum().value_or(QString()));
    EXPECT_TRUE(s.retLabel.startsWith(s.retInvNum + " :: "));

    // Counts up from 1001 to the first id the source lacks, so the item is foreign to the invoice
    // whatever its rows contain.
    qint64 stranger = 1001;
    while (s.retSrc.contains(stranger))
        ++stranger;
    EXPECT_FALSE(s._addToCart(item(stranger, 5), "Stranger", 5));
    EXPECT_EQ(rec.messages.last(), "Warning | " + L::f("pos.retNotInSrc", {"Stranger"}));

    s._retSrcClear();
    EXPECT_EQ(s.retInvId, 0);
    EXPECT_EQ(s.lines.size(), rows.size()) << "clearing the source keeps the cart";
}

TEST_F(PosCustomerTest, ACancelledPickChangesNothingAndOfflineThePickIsRefused)
{
    PosState &s = fresh(23, 13);
    s._addToCart(item(1001, 5), "kept", 5);
    // pickIndex is not set here, so the picker is shown but answered with no choice. The filled
    // offered list proves that it got that far.
    runTask(s._retSrcPick());
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(s.retInvId, 0);
    EXPECT_EQ(s.lines.size(), 1);
    EXPECT_FALSE(s.busy);

    AppSession::setOffline(true);
    // Taken after the first pick, which did ask the server, so an equal count later means that the
    // offline pick was refused before any request.
    const qint64 asked = server.countOf("Documents/SourceInvoices");
    runTask(s._retSrcPick());
    EXPECT_EQ(rec.messages.last(), "Warning | " + L::t("pos.retNeedsNet"));
    EXPECT_EQ(server.countOf("Documents/SourceInvoices"), asked);
}

TEST_F(PosCustomerTest, TakingOverAddsUpEachItemInBaseUnitsAndACreditInvoiceBringsItsCustomer)
{
    PosState &s = fresh(23, 13);
    s.customer = customer(12003, "Chosen");
    // Item 7 comes in two units: 2 with factor 1 and 1 with factor 12, so 2 × 1 + 1 × 12 = 14 base
    // units may be returned. The cart still keeps them as separate lines with their own factor and
    // unit.
    const QList<ReturnLineRow> rows = {
        returnLine(R"({"GetMID":7,"GetANa":"أرز","GetENa":"Rice","GetQuant":2,"GetCu":1,"GetPrice":5})"),
        returnLine(R"({"GetMID":7,"GetANa":"أرز","GetENa":"Rice","GetQuant":1,"GetCu":12,"GetUnit":2,"GetPrice":55})"),
        returnLine(R"({"GetMID":8,"GetANa":"سكر","GetENa":" ","GetQuant":3})"),
    };
    s._takeOverSource(invoiceRow(R"({"IID":9,"HowBill":1,"AIDdebt":12009,"INum":"77","CSName":"Cash buyer"})"), rows);
    EXPECT_DOUBLE_EQ(s.retSrc.value(7), 14);
    EXPECT_DOUBLE_EQ(s.retSrc.value(8), 3);
    EXPECT_EQ(s.lines[0]->name, "Rice");
    EXPECT_EQ(s.lines[0]->nameAlt, QString::fromUtf8("أرز"));
    EXPECT_EQ(s.lines[2]->name, QString::fromUtf8("سكر")) << "a blank English name falls back to the Arabic one";
    EXPECT_DOUBLE_EQ(s.lines[1]->cu, 12);
    EXPECT_DOUBLE_EQ(s.lines[1]->unit, 2);
    EXPECT_EQ(s.customer->accountId, 12003) << "a cash invoice keeps the chosen customer";
    // The empty middle part keeps its separators, hence the two spaces between the colons.
    EXPECT_EQ(s.retLabel, "77 ::  :: Cash buyer");

    // HowBill 2 is the credit case: the account in AIDdebt replaces the chosen customer and takes
    // its name from CSName. The cash invoice above has the same AIDdebt, so HowBill alone makes
    // the difference.
    s._takeOverSource(invoiceRow(R"({"IID":10,"HowBill":2,"AIDdebt":12009,"INum":"78","CSName":"Debtor"})"), rows);
    ASSERT_TRUE(s.customer);
    EXPECT_EQ(s.customer->accountId, 12009);
    EXPECT_EQ(s.customer->name, "Debtor");
    EXPECT_DOUBLE_EQ(s.customer->balance, 0);
    EXPECT_EQ(s.lines.size(), 3) << "the second invoice replaced the first one's lines";
}

TEST_F(PosCustomerTest, CheckoutPickersFallBackToTheBooksStoreAndKeepAnUnlistedBookTax)
{
    PosState &s = fresh(37, 14);
    s.book = BookDefaults(Js::parse(R"({"Wid":4,"TaxId":9})"));
    // The delegate whose Id is "x" must be dropped, as it is no number. The empty Stocks list
    // forces the fallback to the book's store 4, and tax 9 is missing from Taxes, so it is
    // appended after 0 and 1 and selected at index 2.
    s.essentials = EssentialsInfo(Js::parse(
        R"({"Delegates":[{"Id":"3","Name":"Salem"},{"Id":"x","Name":"Bad"}],"Stocks":[],)"
        R"("Taxes":[{"Id":"1","Name":"VAT"}],"Branches":[{"Id":"1","Name":"Main"},{"Id":"2","Name":"Jeddah"}]})"));
    s._fillCheckoutPickers();
    EXPECT_EQ(s.delegateIds, QList<qint64>({0, 3}));
    EXPECT_EQ(s.delegateSel, 0) << "the admin has no delegate";
    EXPECT_EQ(s.storeIds, QList<qint64>({4}));
    EXPECT_EQ(s.storeNames, QStringList({"Not selected"}));
    EXPECT_EQ(s._storeNameForPrint(), "") << "the stand-in store prints no name";
    EXPECT_EQ(s.taxIds, QList<qint64>({0, 1, 9}));
    EXPECT_EQ(s.taxNames.last(), "Tax");
    EXPECT_EQ(s.taxSel, 2);
    EXPECT_EQ(s.branchIds, QList<qint64>({1})) << "only the user's own branch";

    PosState &sale = fresh();
    sale.essentials = EssentialsInfo(Js::parse(R"({"Stocks":[{"Id":"2","Name":"Van"}]})"));
    sale.book = BookDefaults(Js::parse(R"({"Wid":2})"));
    sale._fillCheckoutPickers();
    EXPECT_EQ(sale._storeNameForPrint(), "Van");
    EXPECT_TRUE(sale.branchIds.isEmpty()) << "only an order has a pickup branch";
}

TEST_F(PosCustomerTest, ATaxChosenWhileTheFormerOnesRateLoadsKeepsItsOwnRate)
{
    PosState &s = fresh();
    // Position and id are equal in this list, so 1 below means tax 1 in both senses.
    s.taxIds = {0, 1, 2};
    server.script("Documents/GetInvTaxData", fake::Answer::delayed(300));
    // The rate of tax 1 is still on its way when tax 0 is chosen. Its late answer must be
    // discarded, or the cart would charge 15 with no tax selected.
    QCoro::Task<> slow = s._chkTaxChanged(1);
    runTask(s._chkTaxChanged(0));
    test_support::runTask(std::move(slow));
    EXPECT_EQ(s.taxId, 0);
    EXPECT_DOUBLE_EQ(s.taxRate, 0) << "the rate of tax 1 was stored for no tax";

    runTask(s._chkTaxChanged(1));
    EXPECT_DOUBLE_EQ(s.taxRate, 15);
}

TEST_F(PosCustomerTest, TheSaveButtonWarnsOnAnEmptyCartAndOpensTheCheckoutWithTheDiscount)
{
    PosState &s = fresh();
    runTask(s._onSave());
    EXPECT_EQ(rec.messages.last(), "Warning | " + L::t("pos.emptyCart"));
    EXPECT_FALSE(s.checkoutOpen);
    s._addToCart(item(1001, 5), "Rice", 5);
    // The discount travels both ways: opening the checkout copies it into chkDisC, and typing
    // there writes it back to docDisC.
    s.docDisC = "3";
    runTask(s._onSave());
    EXPECT_TRUE(s.checkoutOpen);
    EXPECT_EQ(s.chkDisC, "3");
    EXPECT_TRUE(s.pickersFilled);
    EXPECT_EQ(s.storeNames.size(), 3) << "the essentials were loaded for the pickers";
    s._chkDisTyped("10");
    EXPECT_EQ(s.docDisC, "10");
}

TEST_F(PosCustomerTest, TheStandInStoreOfAnEmptyStoreListPrintsNoName)
{
    const struct {
        const char *stocks;
        QString printed;
    } cases[] = {{R"([])", ""}, {R"([{"Id":"4","Name":"Van"}])", "Van"}};
    // Both cases use store 4 of the book; only the second lists it, so only there is a name known
    // to print.
    for (const auto &c : cases) {
        PosState &s = fresh();
        s.book = BookDefaults(Js::parse(R"({"Wid":4,"AidSale":4101,"AidBox":1101})"));
        s.essentials = EssentialsInfo(Js::parse(QStringLiteral(R"({"Stocks":%1})").arg(c.stocks).toUtf8()));
        s._fillCheckoutPickers();
        s._addToCart(item(1001, 5), "Rice", 5);
        const CartTotals totals = s._compute();
        // The document is built from the payload and the same totals, so this order is fixed:
        // totals, payment, payload, document.
        const JsonObjectPtr payload = s._savePayload(totals, s._payment(totals));
        const LocalDoc doc = s._buildLocalDoc(totals, *payload, s._payment(totals));
        ASSERT_FALSE(doc.rows.isEmpty());
        const QString *store = doc.rows[0].find("line.Store");
        // The field must exist even when its text is blank; the check also guards the dereference
        // below.
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(*store, c.printed) << c.stocks;
    }
}

TEST_F(PosCustomerTest, AReturnsLinesShowPrintAndSendTheNameOfTheInterfaceLanguage)
{
    QHash<qint64, std::pair<QString, QString>> catalogue;
    for (const auto &entry : server.companyOf("demo")->value("Items").toArray()) {
        const QJsonObject itemRow = entry.toObject();
        catalogue.insert(itemRow.value("Id").toInteger(),
                         {itemRow.value("Name").toString(), itemRow.value("NameEn").toString()});
    }
    // French stands for a language that is neither of the two the catalogue holds, and it falls
    // back to the English name.
    for (const QString lang : {"ar", "en", "fr"}) {
        // Set before the pick, because the names are chosen when the source rows are taken over
        // into the cart.
        runTask(L::setLang(lang));
        PosState &s = fresh(23, 13);
        s.book = BookDefaults(Js::parse(R"({"AidSale":4101,"AidBox":1101})"));
        pickIndex = 0;
        runTask(s._retSrcPick());
        ASSERT_FALSE(s.lines.isEmpty()) << lang.toStdString();
        const PosState::LinePtr line = s.lines.first();
        ASSERT_TRUE(catalogue.contains(line->mid));
        const auto [arabic, english] = catalogue.value(line->mid);
        // With equal names the checks below would pass whichever one was used.
        ASSERT_NE(arabic, english);
        const QString wanted = lang == "ar" ? arabic : english;
        EXPECT_EQ(line->name, wanted) << lang.toStdString();
        EXPECT_EQ(line->nameAlt, lang == "ar" ? english : arabic) << lang.toStdString();

        const CartTotals totals = s._compute();
        const JsonObjectPtr payload = s._savePayload(totals, s._payment(totals));
        const JsonValue mats = payload->value(u"MatsLS");
        ASSERT_TRUE(mats.isList());
        EXPECT_EQ(mats.list()->front().object()->value(u"GetANa").text(), wanted)
            << "the line is sent with the name it shows, as a catalogue line is";
        const LocalDoc doc = s._buildLocalDoc(totals, *payload, s._payment(totals));
        ASSERT_FALSE(doc.rows.isEmpty());
        EXPECT_EQ(*doc.rows[0].find("line.MatName"), wanted) << lang.toStdString();
    }
}
