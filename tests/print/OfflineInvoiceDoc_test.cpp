/*
 * Checks how a queued invoice becomes the printed document: its header fields, totals, group
 * totals, line cells, amounts in words and QR code. Most tests take the invoice from cashSale(),
 * change a few members, pass it to OfflineInvoiceDoc::build and read the resulting texts through
 * field() and cell(). The QR tests go one step further: they decode the image out of the data URI
 * with zbar, undo the base64 and split the bytes with tlvValues(). LineTaxSplit, which shares a
 * tax total among lines, is also tested on its own.
 */
#include "core/L.h"
#include "print/LineTaxSplit.h"
#include "print/NetFormat.h"
#include "print/OfflineInvoiceDoc.h"

#include "support/QtPrinters.h"
#include "Zbar.h"

#include <gtest/gtest.h>

namespace {

// A key that is absent gives "<missing>", so a test that expects "" also proves that the field
// exists and is empty.
QString field(const LocalDoc &doc, const QString &key)
{
    const QString *value = doc.fields.find(key);
    return value ? *value : QString("<missing>");
}

QString cell(const LocalDoc &doc, int row, const QString &key)
{
    const QString *value = doc.rows.value(row).find(key);
    return value ? *value : QString("<missing>");
}

OfflineLine line(double qty, double price, double rate, double tax)
{
    OfflineLine l;
    // The id is above 0 on purpose of the tax rules: LineTaxSplit gives an item id below 1 no
    // share of the tax.
    l.itemId = 7;
    l.name = "Water";
    l.code = "W1";
    l.unit = "Box";
    l.qty = qty;
    l.price = price;
    l.taxRate = rate;
    l.tax = tax;
    return l;
}

// A queued cash sale: 2 × 10 with 15 % tax added (3).
OfflineInvoice cashSale()
{
    OfflineInvoice in;
    // With the title and payment tables tested below, 22 reads as a sale and howBill 1 as cash.
    // The amounts agree with each other: 2 * 10 = 20, 15 % of it is 3, and 20 + 3 = 23. A test
    // that changes one of them has to change the others it depends on.
    in.tp = 22;
    in.lang = "en";
    in.number = "A-17";
    in.date = "2024-03-05";
    in.time = "9:05";
    in.book = "A";
    in.howBill = 1;
    in.subTotal = 20;
    in.taxTotal = 3;
    in.net = 23;
    in.payment = 23;
    in.tendered = 23;
    in.lines = {line(2, 10, 15, 3)};
    // These values feed the document without being copied into its fields: curr.Name and curr.Sub
    // supply the words for the amounts, and with a blank seller.Vat no QR code is made.
    in.extra = {{"curr.Name", "SAR"}, {"curr.Sub", "Halala"}, {"seller.Name", "Shop"},
                {"seller.Vat", "310122393500003"}};
    return in;
}

QList<QByteArray> tlvValues(const QByteArray &tlv)
{
    QList<QByteArray> values;
    // An entry is a tag byte, a length byte and that many value bytes, so the step is 2 plus the
    // length: a 4-byte "Shop" moves on by 6. The cast to uchar matters where char is signed, since
    // a length of 128 or more would turn negative and move the position backwards. Tags are
    // skipped, so callers rely on the order of the values.
    for (qsizetype at = 0; at + 2 <= tlv.size(); at += 2 + uchar(tlv[at + 1]))
        values.append(tlv.mid(at + 2, uchar(tlv[at + 1])));
    return values;
}

}

TEST(OfflineInvoiceDoc, CashSaleWithTaxAdded)
{
    const LocalDoc doc = OfflineInvoiceDoc::build(cashSale());
    const std::pair<const char *, const char *> expected[] = {
        {"doc.Title", "Sale"},           {"doc.DocType", "Sale"},         {"doc.INum", "A-17"},
        {"doc.HowBill", "Cash"},         {"doc.VatState", "Simplified tax invoice"},
        {"doc.AccBalance", ""},          {"doc.AccBalanceBefore", ""},    {"doc.AccBalanceAfter", ""},
        {"doc.CreditLimit", ""},         {"doc.DeliveryDate", ""},        {"cvat.CityName", ""},
        {"totals.SubTotal", "20"},       {"totals.Discount", "0"},        {"totals.AfterDiscount", "20"},
        {"totals.TaxTotal", "3"},        {"totals.Net", "23"},            {"totals.Count", "1"},
        {"totals.Qty", "2"},             {"grp.SubTotal", "20"},          {"grp.TaxTotal", "3"},
        {"grp.Net", "23"},               {"grp.Count", "1"},              {"totals.Payment", "23"},
        {"totals.Remaining", "0"},       {"totals.Cash", "0"},            {"totals.Change", "0"},
        {"totals.NetText", "SAR : TWENTY-THREE ONLY"},                    {"doc.QueueQr", ""},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(field(doc, key), QString::fromUtf8(value)) << key;
    ASSERT_EQ(doc.rows.size(), 1);
    // The line's tax is spread over its quantity for the unit price: 10 + 3 / 2 = 11.5, and the
    // line total is 20 + 3 = 23.
    const std::pair<const char *, const char *> cells[] = {
        {"line.Row", "1"},      {"line.MatName", "Water"}, {"line.Qty", "2"},      {"line.Price", "10"},
        {"line.Tax", "3"},      {"line.Total", "20"},      {"line.PriceWithTax", "11.5"},
        {"line.TotalWithTax", "23"}, {"line.Bonus", "0"},  {"line.XCenterText", ""}, {"line.Weight", "0"},
    };
    for (const auto &[key, value] : cells)
        EXPECT_EQ(cell(doc, 0, key), value) << key;
    // Only the form of the image is checked here; the tests that decode it look at what it holds.
    EXPECT_TRUE(field(doc, "doc.Qr").startsWith("data:image/png;base64,"));
    EXPECT_EQ(field(doc, "doc.QrEdit"), field(doc, "doc.Qr"));
    // The book's scalars stay with the book; the preview merges them.
    EXPECT_EQ(doc.fields.find("seller.Name"), nullptr);
    EXPECT_EQ(doc.fields.find("curr.Name"), nullptr);
}

TEST(OfflineInvoiceDoc, PricesThatIncludeTaxPrintUnchanged)
{
    // The line still totals 20, but now that amount contains its tax: 20 - 20 / 1.15 = 2.61, which
    // leaves 17.39. The test does not set taxInclusive itself; it changes the amounts, and the
    // price with tax has to stay at 10 rather than rise again.
    OfflineInvoice in = cashSale();
    in.lines = {line(2, 10, 15, 2.61)};
    in.taxTotal = 2.61;
    in.subTotal = 17.39;
    in.net = 20;
    const LocalDoc doc = OfflineInvoiceDoc::build(in);
    EXPECT_EQ(cell(doc, 0, "line.PriceWithTax"), cell(doc, 0, "line.Price"));
    EXPECT_EQ(cell(doc, 0, "line.TotalWithTax"), cell(doc, 0, "line.Total"));
    EXPECT_EQ(cell(doc, 0, "line.TotalWithTax"), "20");
}

TEST(OfflineInvoiceDoc, SalesOrderCarriesNoTax)
{
    // The input still carries a tax of 3 and a net of 23. For an order the tax is dropped from the
    // totals, the group and the line, so the net becomes 20. The delivery date, empty for a sale,
    // repeats the invoice date.
    OfflineInvoice in = cashSale();
    in.tp = 37;
    const LocalDoc doc = OfflineInvoiceDoc::build(in);
    EXPECT_EQ(field(doc, "doc.Title"), "Sale order");
    EXPECT_EQ(field(doc, "doc.DeliveryDate"), field(doc, "doc.IDate"));
    EXPECT_EQ(field(doc, "totals.TaxTotal"), "0");
    EXPECT_EQ(field(doc, "totals.Net"), "20");
    EXPECT_EQ(field(doc, "grp.TaxTotal"), "0");
    EXPECT_EQ(cell(doc, 0, "line.Tax"), "0");
    EXPECT_EQ(cell(doc, 0, "line.TotalWithTax"), "20");
}

TEST(OfflineInvoiceDoc, CreditBalances)
{
    // A sale on credit adds the net to the balance, 100 + 23 = 123, and a return takes it off, 100
    // - 23 = 77. With cash or an order the balance fields and the credit limit stay empty,
    // although the invoice carries both figures. The number of the returned invoice is printed for
    // type 23 and left empty for the others.
    struct Case {
        int tp;
        int howBill;
        const char *before;
        const char *after;
        const char *balance;
        const char *limit;
    } cases[] = {
        {22, 2, "100", "123", "123", "500"},
        {23, 2, "100", "77", "77", "500"},
        {22, 1, "", "", "", ""},
        {37, 2, "", "", "", ""},  // an order leaves the account alone
    };
    for (const auto &c : cases) {
        OfflineInvoice in = cashSale();
        in.tp = c.tp;
        in.howBill = c.howBill;
        in.balance = 100;
        in.creditLimit = 500;
        in.retInvNum = "A-3";
        const LocalDoc doc = OfflineInvoiceDoc::build(in);
        EXPECT_EQ(field(doc, "doc.AccBalanceBefore"), c.before) << c.tp;
        EXPECT_EQ(field(doc, "doc.AccBalanceAfter"), c.after) << c.tp;
        EXPECT_EQ(field(doc, "doc.AccBalance"), c.balance) << c.tp;
        EXPECT_EQ(field(doc, "doc.CreditLimit"), c.limit) << c.tp;
        EXPECT_EQ(field(doc, "doc.RetInvNum"), c.tp == 23 ? "A-3" : "") << c.tp;
    }
    // On credit but with no balance given, the balance after the sale prints as empty rather than
    // as the net alone.
    OfflineInvoice unknown = cashSale();
    unknown.howBill = 2;
    EXPECT_EQ(field(OfflineInvoiceDoc::build(unknown), "doc.AccBalanceAfter"), "");
}

TEST(OfflineInvoiceDoc, TextTables)
{
    // The customer's VAT text decides between a simplified and a full tax invoice: "" and "N/A"
    // give the simplified one, while even "1" gives the full one. For the returns 21 and 23 the
    // note's text takes precedence over that choice. An unknown language falls back to English, as
    // do the French states of the returns, and an unknown type has an empty title.
    struct Case {
        int tp;
        const char *vat;
        const char *lang;
        const char *title;
        const char *state;
    } cases[] = {
        {22, "", "en", "Sale", "Simplified tax invoice"},
        {22, "300000000000003", "en", "Sale", "Tax invoice"},
        {22, "N/A", "ar", "فاتورة مبيع", "فاتورة مبسطة"},
        {22, "300000000000003", "ar", "فاتورة مبيع", "فاتورة ضريبية"},
        {23, "300000000000003", "ar", "مرتجع مبيع", "إشعار دائن (فاتورة مردود مبيعات)"},
        {23, "", "fr", "Retour de vente", "Credit note (sales return invoice)"},
        {21, "", "fr", "Retour d’achat", "Debit note (purchase return invoice)"},
        {36, "1", "fr", "Commande d’achat", "Facture fiscale"},
        {20, "", "fr", "Achats", "Facture simplifiée"},
        {37, "", "de", "Sale order", "Simplified tax invoice"},
        {99, "", "en", "", "Simplified tax invoice"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(OfflineInvoiceDoc::title(c.tp, c.lang), QString::fromUtf8(c.title)) << c.tp << c.lang;
        EXPECT_EQ(OfflineInvoiceDoc::vatState(c.tp, QString::fromUtf8(c.vat), c.lang), QString::fromUtf8(c.state))
            << c.tp << c.lang;
    }
    EXPECT_EQ(OfflineInvoiceDoc::howBill(1, "fr"), QString::fromUtf8("Espèces"));
    EXPECT_EQ(OfflineInvoiceDoc::howBill(2, "fr"), QString::fromUtf8("À crédit"));
    EXPECT_EQ(OfflineInvoiceDoc::howBill(2, "ar"), QString::fromUtf8("آجل"));
    EXPECT_EQ(OfflineInvoiceDoc::howBill(19, "en"), "Proforma invoice");
    EXPECT_EQ(OfflineInvoiceDoc::howBill(3, "en"), "");
    // The printed kind says what the screen says of an invoice without an accounting entry.
    const QStringList noEntry = L::textsOf("trn.noEntry", false);
    // The texts are indexed below in the order Arabic, English, French, so the test must stop here
    // if there are not three.
    ASSERT_EQ(noEntry.size(), 3);
    const char *langs[] = {"ar", "en", "fr"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OfflineInvoiceDoc::howBill(5, langs[i]), noEntry[i]) << langs[i];

    OfflineInvoice named = cashSale();
    // A book name is trimmed and then replaces the document type, while the title keeps naming the
    // kind of invoice.
    named.bookName = "  Van sales  ";
    const LocalDoc doc = OfflineInvoiceDoc::build(named);
    EXPECT_EQ(field(doc, "doc.DocType"), "Van sales");
    EXPECT_EQ(field(doc, "doc.BookName"), "Van sales");
    EXPECT_EQ(field(doc, "doc.Title"), "Sale");
}

TEST(OfflineInvoiceDoc, AmountsInWords)
{
    OfflineInvoice in = cashSale();
    in.lang = "ar";
    in.extra = {{"curr.Name", QString::fromUtf8("ريال")}, {"curr.Sub", QString::fromUtf8("هللة")}};
    in.subTotal = 1500.75;
    in.taxTotal = 0;
    in.lines = {line(1, 1500.75, 0, 0)};
    LocalDoc doc = OfflineInvoiceDoc::build(in);
    EXPECT_EQ(field(doc, "totals.NetText"), QString::fromUtf8("فقط : ألف وخمسمائة ريال و خمس وسبعون هللة"));
    EXPECT_EQ(field(doc, "grp.NetText"), field(doc, "totals.NetText"));

    in.lang = "fr";
    // A curr.SubCnt of 3 means a thousand sub-units to the unit. 12.345 becomes 12.35, and its
    // 0.35 is then spoken as 350; without the rounding it would be 345.
    in.extra = {{"curr.Name", "SAR"}, {"curr.Sub", "Halala"}, {"curr.SubCnt", "3"}};
    in.subTotal = 12.345;
    in.lines = {line(1, 12.345, 0, 0)};
    doc = OfflineInvoiceDoc::build(in);
    // The net is rounded to 2 decimals before it is put into words.
    EXPECT_EQ(field(doc, "totals.NetText"), "SAR : TWELVE and THREE HUNDRED FIFTY Halala ONLY");
    // A count that cannot be read, is zero or is empty counts as 2 decimals, so the same 0.35 is
    // spoken as 35.
    for (const char *unreadable : {"x", "0", ""}) {
        in.extra.set("curr.SubCnt", unreadable);
        doc = OfflineInvoiceDoc::build(in);
        EXPECT_EQ(field(doc, "totals.NetText"), "SAR : TWELVE and THIRTY-FIVE Halala ONLY") << unreadable;
    }

    // An amount this large gets no words, and the text fields are empty instead. The figure itself
    // is still printed in full, without an exponent. The line keeps its 12.345; changing the
    // subtotal is enough to empty the group's text too.
    in.subTotal = 5e12;
    doc = OfflineInvoiceDoc::build(in);
    for (const char *key : {"totals.SubTotalText", "totals.NetText", "grp.NetText"})
        EXPECT_EQ(field(doc, key), "") << key;
    EXPECT_EQ(field(doc, "totals.SubTotal"), "5000000000000");
}

TEST(OfflineInvoiceDoc, QrTimestampAndAmounts)
{
    // The time is trimmed and read as hours and two-digit minutes, with one or two digits for the
    // hour. Anything else, such as "9:5" or a time with seconds, gives midnight of the same date
    // instead of failing.
    struct Case {
        const char *time;
        const char *stamp;
    } cases[] = {
        {"9:05", "2024-03-05T09:05:00Z"},  {" 14:30 ", "2024-03-05T14:30:00Z"}, {"9:5", "2024-03-05T00:00:00Z"},
        {"", "2024-03-05T00:00:00Z"},      {"10:00:15", "2024-03-05T00:00:00Z"},
    };
    // The images are collected first and decoded in one call; the results are then matched to the
    // cases by position, which is why the sizes are compared before the loop.
    QList<QImage> images;
    for (const auto &c : cases) {
        OfflineInvoice in = cashSale();
        in.time = c.time;
        images.append(imageOfDataUri(field(OfflineInvoiceDoc::build(in), "doc.Qr")));
    }
    const QList<QByteArray> read = zbarDecodeAll(images);
    ASSERT_EQ(read.size(), std::size(cases));
    for (qsizetype i = 0; i < read.size(); ++i) {
        // The code holds base64 text around the binary entries. By position, value 0 is the
        // seller's name, 2 the timestamp, 3 the total with tax and 4 the tax.
        const QList<QByteArray> values = tlvValues(QByteArray::fromBase64(read[i]));
        ASSERT_EQ(values.size(), 5);
        EXPECT_EQ(values[0], "Shop");
        EXPECT_EQ(values[2], cases[i].stamp) << cases[i].time;
        EXPECT_EQ(values[3], "23.00");
        EXPECT_EQ(values[4], "3.00");
    }

    OfflineInvoice noVat = cashSale();
    // A VAT number of blanks counts as none.
    noVat.extra.set("seller.Vat", " ");
    EXPECT_EQ(field(OfflineInvoiceDoc::build(noVat), "doc.Qr"), "");
}

// The QR checker compares the VAT and the total it reads with the printed ones,
// which the report prints through its money format.
TEST(OfflineInvoiceDoc, QrCarriesTheTaxAndTotalAsPrinted)
{
    // The amounts sit on half cents: 231.9 + 34.785 = 266.685 must show as 266.69, and 10 - 0.005
    // + 1.5 = 11.495 as 11.50. Rounding the binary product instead could lose a cent between the
    // QR code and the paper.
    struct Case {
        double subTotal;
        double discount;
        double taxTotal;
        const char *tax;
        const char *net;
    } cases[] = {
        {231.9, 0, 34.785, "34.79", "266.69"},
        {17.83, 0, 2.675, "2.68", "20.51"},
        {10, 0.005, 1.5, "1.50", "11.50"},
        {20, 0, 3, "3.00", "23.00"},
    };
    QList<QImage> images;
    for (const auto &c : cases) {
        // in.net keeps the 23 of cashSale(), yet the first case expects 266.69: the printed net is
        // worked out from subtotal, discount and tax.
        OfflineInvoice in = cashSale();
        in.subTotal = c.subTotal;
        in.discount = c.discount;
        in.taxTotal = c.taxTotal;
        in.lines = {line(1, c.subTotal, 15, c.taxTotal)};
        const LocalDoc doc = OfflineInvoiceDoc::build(in);
        // Repeats what the report does with a field: parse its text, then apply the money format.
        // An unreadable field becomes -1.00, which matches none of the expected texts.
        const auto printed = [&](const char *key) {
            return net_format::netFormatDouble("#,##0.00", net_format::netParseDouble(field(doc, key)).value_or(-1));
        };
        EXPECT_EQ(printed("totals.TaxTotal"), c.tax) << c.taxTotal;
        EXPECT_EQ(printed("totals.Net"), c.net) << c.taxTotal;
        images.append(imageOfDataUri(field(doc, "doc.Qr")));
    }
    const QList<QByteArray> read = zbarDecodeAll(images);
    ASSERT_EQ(read.size(), std::size(cases));
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QList<QByteArray> values = tlvValues(QByteArray::fromBase64(read[i]));
        ASSERT_EQ(values.size(), 5);
        EXPECT_EQ(values[3], cases[i].net) << cases[i].taxTotal;
        EXPECT_EQ(values[4], cases[i].tax) << cases[i].taxTotal;
    }
}

TEST(OfflineInvoiceDoc, EdgeLines)
{
    // With no lines the group's net is 0, although the invoice still carries a subtotal of 20.
    OfflineInvoice empty = cashSale();
    empty.lines.clear();
    LocalDoc doc = OfflineInvoiceDoc::build(empty);
    EXPECT_TRUE(doc.rows.isEmpty());
    EXPECT_EQ(field(doc, "totals.Count"), "0");
    EXPECT_EQ(field(doc, "grp.Count"), "0");
    EXPECT_EQ(field(doc, "grp.Net"), "0");

    // Tax per unit cannot be formed for a quantity of 0, so the price with tax stays at the plain
    // 10. The line is still numbered, which makes the next one row 2.
    OfflineInvoice zeroQty = cashSale();
    zeroQty.lines = {line(0, 10, 15, 0), line(2, 10, 15, 3)};
    doc = OfflineInvoiceDoc::build(zeroQty);
    EXPECT_EQ(cell(doc, 0, "line.PriceWithTax"), "10");
    EXPECT_EQ(cell(doc, 0, "line.TotalWithTax"), "0");
    EXPECT_EQ(cell(doc, 1, "line.Row"), "2");
    EXPECT_EQ(cell(doc, 1, "line.PriceWithTax"), "11.5");

    // An empty name falls back to nameEn.
    OfflineInvoice english = cashSale();
    english.lines[0].name.clear();
    english.lines[0].nameEn = "Water EN";
    EXPECT_EQ(cell(OfflineInvoiceDoc::build(english), 0, "line.MatName"), "Water EN");
}

TEST(LineTaxSplit, SharesOfTheTaxTotal)
{
    auto taxLine = [](double amount, double rate, double tax, qint64 itemId = 1) {
        TaxLine l;
        l.amount = amount;
        l.taxRate = rate;
        l.tax = tax;
        l.itemId = itemId;
        return l;
    };
    // Own taxes stand when their sum is close to the total: 1.50 + 1.52 = 3.02 against 3.05.
    // Otherwise the total is shared by weight: 10 * 15 and 30 * 5 are both 150, so 3 splits into
    // 1.5 and 1.5. When no line has a rate, the amounts alone are the weights, and 10 to 30 splits
    // 2 into 0.5 and 1.5. A total of 0 gives a share of 0 even to a line with a tax of its own.
    struct Case {
        const char *name;
        QList<TaxLine> lines;
        double total;
        bool inclusive;
        QList<double> shares;
    } cases[] = {
        {"within tolerance: own taxes", {taxLine(10, 15, 1.50), taxLine(10, 15, 1.52)}, 3.05, false, {1.50, 1.52}},
        {"beyond tolerance: by net × rate", {taxLine(10, 15, 1), taxLine(30, 5, 1)}, 3, false, {1.5, 1.5}},
        {"item id below 1 takes no share", {taxLine(10, 10, 0), taxLine(10, 10, 0, 0)}, 1, false, {1, 0}},
        {"no rates: by net", {taxLine(10, 0, 0), taxLine(30, 0, 0)}, 2, false, {0.5, 1.5}},
        {"prices include tax", {taxLine(115, 15, 0)}, 15, true, {15}},
        {"no tax total", {taxLine(10, 15, 0.5)}, 0, false, {0}},
    };
    for (auto &c : cases) {
        // split() writes taxShare into the lines it is given, so the cases are not const, and it
        // returns whether the prices include tax: 115 at 15 % already holds the 15.
        EXPECT_EQ(LineTaxSplit::split(c.lines, c.total), c.inclusive) << c.name;
        for (qsizetype i = 0; i < c.shares.size(); ++i)
            EXPECT_NEAR(c.lines[i].taxShare, c.shares[i], 1e-9) << c.name << " line " << i;
    }
    QList<TaxLine> none;
    EXPECT_FALSE(LineTaxSplit::split(none, 5));
}

// The group totals follow the totals' own rule: the invoice discount spread over
// the lines by their gross, an inclusive price's tax taken out rather than added again.
TEST(OfflineInvoiceDoc, GroupTotalsSpreadTheInvoiceDiscountAndDoNotTaxInclusivePricesAgain)
{
    // Both discounts are taken from the gross: 10 % and 10 % of 100 make 20, not 19, and 15 % tax
    // on the remaining 80 is 12, so the net is 92. In the inclusive case 115 less 15 leaves 100,
    // which holds 100 - 100 / 1.15 = 13.04 of tax; with the subtotal at 100 the net is 100 - 15 +
    // 13.04 = 98.04.
    const struct Case {
        const char *what;
        bool inclusive;
        double qty, price, rate, discPct, docDiscPct, tax, subTotal, discount;
        const char *sub, *disc, *taxText, *net;
    } cases[] = {
        {"exclusive, 5 off", false, 1, 9.57, 0, 0, 5 / 9.57 * 100, 0, 9.57, 5, "9.57", "5", "0", "4.57"},
        {"exclusive, line and invoice discounts", false, 2, 50, 15, 10, 10, 12, 100, 20, "100", "20", "12", "92"},
        {"inclusive 115, 15 off", true, 1, 115, 15, 0, 15.0 / 115 * 100, 100 - 100 / 1.15, 100, 15, "100", "15",
         "13.04", "98.04"},
    };
    for (const Case &c : cases) {
        OfflineInvoice in = cashSale();
        in.taxInclusive = c.inclusive;
        in.subTotal = c.subTotal;
        in.discount = c.discount;
        in.taxTotal = c.tax;
        in.net = c.subTotal - c.discount + c.tax;
        OfflineLine l = line(c.qty, c.price, c.rate, c.tax);
        l.discPct = c.discPct;
        l.docDiscPct = c.docDiscPct;
        in.lines = {l};
        const LocalDoc doc = OfflineInvoiceDoc::build(in);
        EXPECT_EQ(field(doc, "totals.Net"), c.net) << c.what;
        EXPECT_EQ(field(doc, "grp.SubTotal"), c.sub) << c.what;
        EXPECT_EQ(field(doc, "grp.Discount"), c.disc) << c.what;
        EXPECT_EQ(field(doc, "grp.TaxTotal"), c.taxText) << c.what;
        EXPECT_EQ(field(doc, "grp.Net"), c.net) << c.what;
        // The comparison is exact, so net() has to return the figure already rounded as printed,
        // 98.04 and not 98.0434.
        EXPECT_EQ(OfflineInvoiceDoc::net(in), field(doc, "totals.Net").toDouble()) << c.what;
    }
}
