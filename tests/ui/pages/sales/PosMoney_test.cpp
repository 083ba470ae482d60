#include "core/Fmt.h"
#include "net/Json.h"
#include "support/TempDataDir.h"
#include "ui/pages/sales/PosFixture.h"

#include "../../../print/Zbar.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sales_test;
using test_support::runTask;

namespace {

struct MoneyLine {
    double qty, price, disPct = 0, taxRateLn = 0, cu = 1;
};

// What each place shows of one cart: the cart's own figures (unrounded, by the
// cart's rule), the payload's, the printed totals and group totals, the QR's.
struct CartCase {
    const char *what;
    qint64 tp;
    qint64 opt7;
    double taxRate;
    const char *docDis;
    std::vector<MoneyLine> lines;
    double net, tax, gross, discount;
    const char *subText, *disText, *taxText, *netText;
};

// Worked by hand: G the gross, P the invoice discount in percent of G, per line
// d = its discount, s = P of its gross, base = g − d − s, t = base × r (or
// base − base ÷ (1 + r) inclusive), c = g − g ÷ (1 + r) inclusive;
// net = S − C − docDis − lineDis + T.
const CartCase carts[] = {
    // 8.97 + 1.3455.
    {"exclusive, one rate", 22, 0, 15, "0", {{3, 2.99}}, 10.3155, 1.3455, 8.97, 0, "8.97", "0", "1.35", "10.32"},
    // G 100, P 10, d 10, s 10, base 80, t 12: 100 − 10 − 10 + 12.
    {"exclusive, line and invoice discounts", 22, 0, 15, "10", {{2, 50, 10}}, 92, 12, 100, 20, "100", "20", "12",
     "92"},
    // G 115, P 13.04…, s 15, base 100, t 13.04…, c 15: 115 − 15 − 15 + 13.04….
    {"inclusive, invoice discount", 22, taxInclusive, 15, "15", {{1, 115}}, 98.0434782608696, 13.0434782608696, 100, 15,
     "100", "15", "13.04", "98.04"},
    // 100 at its own 5 (t 5); 2 × 25 less 20 % at the page's 15 (base 40, t 6): 150 − 10 + 11.
    {"exclusive, two rates and a line discount", 22, 0, 15, "0", {{1, 100, 0, 5}, {2, 25, 20}}, 151, 11, 150, 10, "150",
     "10", "11", "151"},
    // 105 holds 5 at 5 %, 115 holds 15 at 15 %: 220 − 20 + 20.
    {"inclusive, two rates", 22, taxInclusive, 15, "0", {{1, 105, 0, 5}, {1, 115}}, 220, 20, 200, 0, "200", "0", "20",
     "220"},
    // 2 cartons of 12 at 60: G 120, P 10, s 12, base 108, t 16.2.
    {"a unit with a factor and an invoice discount", 22, 0, 15, "12", {{2, 60, 0, 0, 12}}, 124.2, 16.2, 120, 12, "120",
     "12", "16.2", "124.2"},
    // 62.5 + 9.375.
    {"a cash return", 23, 0, 15, "0", {{1, 62.5}}, 71.875, 9.375, 62.5, 0, "62.5", "0", "9.38", "71.88"},
};

QString fieldOf(const LocalDoc &doc, const char *key)
{
    const QString *value = doc.fields.find(QString::fromLatin1(key));
    return value ? *value : QStringLiteral("<none>");
}

QList<QByteArray> tlvValues(const QByteArray &tlv)
{
    QList<QByteArray> values;
    for (qsizetype at = 0; at + 2 <= tlv.size(); at += 2 + uchar(tlv[at + 1]))
        values.append(tlv.mid(at + 2, uchar(tlv[at + 1])));
    return values;
}

class PosMoney : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(L::setLang("en"));
        signInWith(0);
    }

    PosState &cartOf(const CartCase &c)
    {
        state = std::make_unique<PosState>(c.tp, c.tp == 23 ? 13 : 11, rec.hooks());
        PosState &s = *state;
        s.book = bookWith(c.opt7);
        s.taxRate = c.taxRate;
        s.docDisC = QString::fromLatin1(c.docDis);
        s.invNum = QStringLiteral("—");
        s.pubNum = 260314;
        s.reports = PrintReportsInfo(
            Js::parse(R"({"Scalars":{"seller.Name":"Shop","seller.Vat":"300000000000003","curr.Name":"SAR"}})"));
        qint64 mid = 7;
        for (const MoneyLine &spec : c.lines) {
            auto line = std::make_shared<PosState::Line>();
            line->mid = mid++;
            line->name = QStringLiteral("Item %1").arg(line->mid);
            line->qty = spec.qty;
            line->price = spec.price;
            line->disPct = spec.disPct;
            line->taxRateLn = spec.taxRateLn;
            line->cu = spec.cu;
            line->unit = spec.cu == 1 ? 1 : 2;
            s.lines.append(line);
        }
        return s;
    }

    test_support::TempDataDir dir;
    Recorder rec;
    std::unique_ptr<PosState> state;
};

}

TEST_F(PosMoney, CartsWorkedByHandAgreeFromTheCartToTheReceiptAndItsQr)
{
    QList<QImage> codes;
    for (const CartCase &c : carts) {
        PosState &s = cartOf(c);
        const CartTotals totals = s._compute();
        EXPECT_NEAR(totals.net, c.net, 1e-9) << c.what;
        EXPECT_NEAR(totals.tax, c.tax, 1e-9) << c.what;
        EXPECT_NEAR(totals.gross, c.gross, 1e-9) << c.what;
        EXPECT_NEAR(totals.docDis + totals.lineDis, c.discount, 1e-9) << c.what;

        // The checkout shows the net and, for a cash sale, takes it as the payment.
        const double payment = s._payment(totals);
        EXPECT_EQ(Fmt::n(payment), Fmt::n(c.net)) << c.what;

        // The server gets the cart's own figures, unrounded.
        const JsonObjectPtr payload = s._savePayload(totals, payment);
        EXPECT_NEAR(payload->value(u"GetTotalNet").real(), c.net, 1e-9) << c.what;
        EXPECT_NEAR(payload->value(u"GetTaxTotal").real(), c.tax, 1e-9) << c.what;
        EXPECT_NEAR(payload->value(u"GetMatTotal").real(), c.gross, 1e-9) << c.what;
        EXPECT_NEAR(payload->value(u"GetTotDis").real(), c.discount, 1e-9) << c.what;
        EXPECT_NEAR(payload->value(u"GetPayment").real(), c.net, 1e-9) << c.what;

        // The receipt prints the rounded figures, is paid in them, and its group totals agree.
        const LocalDoc doc = s._buildLocalDoc(totals, *payload, payment);
        const std::pair<const char *, const char *> printed[] = {
            {"totals.SubTotal", c.subText}, {"totals.Discount", c.disText}, {"totals.TaxTotal", c.taxText},
            {"totals.Net", c.netText},      {"totals.Payment", c.netText},  {"totals.Tendered", c.netText},
            {"totals.Remaining", "0"},      {"totals.Change", "0"},         {"grp.SubTotal", c.subText},
            {"grp.Discount", c.disText},    {"grp.TaxTotal", c.taxText},    {"grp.Net", c.netText},
        };
        for (const auto &[key, text] : printed)
            EXPECT_EQ(fieldOf(doc, key), QString::fromLatin1(text)) << c.what << " " << key;
        codes.append(imageOfDataUri(fieldOf(doc, "doc.Qr")));
    }

    const QList<QByteArray> read = zbarDecodeAll(codes);
    ASSERT_EQ(read.size(), qsizetype(std::size(carts)));
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QList<QByteArray> values = tlvValues(QByteArray::fromBase64(read[i]));
        ASSERT_EQ(values.size(), 5) << carts[i].what;
        EXPECT_EQ(values[3].toDouble(), QByteArray(carts[i].netText).toDouble()) << carts[i].what;
        EXPECT_EQ(values[4].toDouble(), QByteArray(carts[i].taxText).toDouble()) << carts[i].what;
        EXPECT_EQ(values[3].size() - values[3].indexOf('.'), 3) << "two decimals: " << carts[i].what;
    }
}

TEST_F(PosMoney, AQuantityOrPriceWhoseLineTotalTheMoneyFormatCannotCarryIsRefused)
{
    PosState &s = cartOf(carts[0]);
    const PosState::LinePtr line = s.lines.first();
    line->qtyBox() = QStringLiteral("99999999999999");
    s._qtyChanged(line);
    EXPECT_DOUBLE_EQ(line->qty, 3) << "99,999,999,999,999 × 2.99 is beyond 15 significant digits";
    EXPECT_EQ(line->qtyBox(), "3");

    line->qtyBox() = QStringLiteral("999999999999");
    s._qtyChanged(line);
    EXPECT_DOUBLE_EQ(line->qty, 999999999999) << "2,989,999,999,997.01 still fits";
    const CartTotals held = s._compute();
    EXPECT_EQ(Fmt::n(held.gross), "2,989,999,999,997.01");

    line->priceBox() = QStringLiteral("10.01");
    s._priceEdited(line);
    EXPECT_DOUBLE_EQ(line->price, 2.99) << "the price that would carry the line past the limit is refused";
    EXPECT_EQ(line->priceBox(), "2.99");
    line->priceBox() = QStringLiteral("10");
    s._priceEdited(line);
    EXPECT_DOUBLE_EQ(line->price, 10) << "9,999,999,999,990.00 fits";
    s._qtyStep(line, 1);
    EXPECT_DOUBLE_EQ(line->qty, 999999999999) << "the + button does not pass the limit either";
}
