/*
 * Tests the cart of the sales screen: adding items, editing quantity, price, discount and unit,
 * and working out the totals. Each test makes a state with fresh() and calls its methods directly.
 * The recorder stands in for the user: it collects the messages and the options offered, and gives
 * the answers set beforehand. Edits follow one path, in which the text goes into a line's box and
 * the matching handler then turns it into a number, corrects it and, in some cases, rewrites the
 * box. Stock limits apply only when the signed-in user has the rule for them.
 */
#include "support/TempDataDir.h"
#include "ui/pages/sales/PosFixture.h"

#include <gtest/gtest.h>

using namespace sales_test;
using test_support::runTask;

namespace {

class PosCart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are compared as English text, so the language is set first. Signing in with 0
        // leaves the stock rule off; tests that need it sign in again.
        runTask(L::setLang("en"));
        signInWith(0);
    }

    PosState &fresh(qint64 tp = 22)
    {
        // Replaces the state of an earlier call, so references to the old one or its lines must
        // not be used afterwards. The recorder is shared and keeps its messages from one state to
        // the next.
        state = std::make_unique<PosState>(tp, 11, rec.hooks());
        return *state;
    }

    test_support::TempDataDir dir;
    Recorder rec;
    // Declared last and so destroyed first, while the recorder whose hooks it was given still
    // exists.
    std::unique_ptr<PosState> state;
};

// The defaults mean no line discount and no rate of the line's own; a rate of 0 falls back to the
// page's rate.
struct LineSpec {
    double qty, price, disPct = 0, taxRateLn = 0;
};

// docDis is the text typed into the invoice discount box, and docDis_ is the amount it must come
// to, which can differ: "500" on a gross of 100 gives 100.
struct TotalsCase {
    const char *what;
    qint64 opt7;
    double taxRate;
    const char *docDis;
    std::vector<LineSpec> lines;
    double docDis_, lineDis, net, tax, gross;
};

// Net is the tax-free gross less both discounts plus the tax. In the first case 2 × 50 is 100,
// less 10% on the line and 10 on the invoice is 80, 15% of that is 12, and the net is 92. With tax
// included, 125 at 25% holds 25 of tax and has a gross of 100. A shared discount follows the
// lines' gross: 30 over 100 and 200 becomes 10 and 20, so the taxes are 9 and 18, and the net is
// 270 + 27 = 297.
const TotalsCase totalsCases[] = {
    {"exclusive, line and invoice discount", 0, 15, "10", {{2, 50, 10}}, 10, 10, 92, 12, 100},
    {"inclusive, no discount", taxInclusive, 25, "0", {{1, 125}}, 0, 0, 125, 25, 100},
    // Tax-inclusive discounts come off the tax-free gross: 125 − 25 − 12.5 + 22.5.
    {"inclusive with a line discount", taxInclusive, 25, "0", {{1, 125, 10}}, 0, 12.5, 110, 22.5, 100},
    {"inclusive, the whole invoice discounted", taxInclusive, 25, "125", {{1, 125}}, 125, 0, -25, 0, 100},
    {"own line rate 5 in a page of 15", 0, 15, "0", {{1, 100, 0, 5}}, 0, 0, 105, 5, 100},
    {"line rate 0 takes the page rate", 0, 15, "0", {{1, 100, 0, 0}}, 0, 0, 115, 15, 100},
    {"no page rate and no line rate", 0, 0, "0", {{1, 100}}, 0, 0, 100, 0, 100},
    {"no-tax book", noTax, 15, "0", {{2, 50}}, 0, 0, 100, 0, 100},
    {"no-tax inclusive book still takes the contained tax out", noTax | taxInclusive, 25, "0", {{1, 125}}, 0, 0, 100, 0,
     100},
    {"invoice discount above the gross is the gross", 0, 15, "500", {{2, 50}}, 100, 0, 0, 0, 100},
    {"a negative invoice discount raises the net", 0, 0, "-10", {{1, 100}}, -10, 0, 110, 0, 100},
    {"Arabic digits in the discount box", 0, 0, "١٠", {{1, 100}}, 10, 0, 90, 0, 100},
    {"two lines share the invoice discount by their gross", 0, 10, "30", {{1, 100}, {2, 100}}, 30, 0, 297, 27, 300},
    {"empty cart", 0, 15, "5", {}, 0, 0, 0, 0, 0},
};

}

TEST_F(PosCart, TotalsFollowTheBookTheRatesAndTheDiscounts)
{
    for (const TotalsCase &c : totalsCases) {
        // A new state for each case, so that no lines are left from the one before. The lines are
        // built by hand instead of through _addToCart, which keeps the rules for prices and stock
        // out of the sums.
        PosState &s = fresh();
        s.book = bookWith(c.opt7);
        s.taxRate = c.taxRate;
        s.docDisC = QString::fromUtf8(c.docDis);
        for (const LineSpec &spec : c.lines) {
            auto line = std::make_shared<PosState::Line>();
            line->qty = spec.qty;
            line->price = spec.price;
            line->disPct = spec.disPct;
            line->taxRateLn = spec.taxRateLn;
            s.lines.append(line);
        }
        const CartTotals t = s._compute();
        EXPECT_DOUBLE_EQ(t.docDis, c.docDis_) << c.what;
        EXPECT_DOUBLE_EQ(t.lineDis, c.lineDis) << c.what;
        // Tax and net come from divisions and sums of fractions, so they are compared with a small
        // tolerance.
        EXPECT_NEAR(t.net, c.net, 1e-9) << c.what;
        EXPECT_NEAR(t.tax, c.tax, 1e-9) << c.what;
        EXPECT_NEAR(t.gross, c.gross, 1e-9) << c.what;
        EXPECT_EQ(t.inclusive, (c.opt7 & taxInclusive) != 0) << c.what;
    }
}

TEST_F(PosCart, ComputeWritesEachLinesTotalShareTaxAndContainedTax)
{
    PosState &s = fresh();
    s.book = bookWith(taxInclusive);
    s.taxRate = 25;
    s.docDisC = "25";
    s._addToCart(item(1, 125), "a", 0);
    s._addToCart(item(2, 125), "b", 0);
    s._compute();
    // Each line is half of the 250, so it takes 12.5 of the 25 discount; dis2 holds that as a
    // percentage, 10 of 125. rowTax is the tax contained in the undiscounted 125, which is 25.
    // taxTotal is the tax in the 112.5 that remains, which is 22.5.
    for (const auto &line : s.lines) {
        EXPECT_DOUBLE_EQ(line->total, 125);
        EXPECT_DOUBLE_EQ(line->dis2, 10);
        EXPECT_DOUBLE_EQ(line->rowTax, 25);
        EXPECT_NEAR(line->taxTotal, 22.5, 1e-9);
    }

    s.book = bookWith(taxInclusive | noTax);
    s._compute();
    EXPECT_DOUBLE_EQ(s.lines[0]->taxTotal, 0) << "a no-tax book zeroes every line's tax";
    // Still filled although the tax charged is 0, because the contained tax has to come out of an
    // inclusive price even in a no-tax book.
    EXPECT_DOUBLE_EQ(s.lines[0]->rowTax, 25);

    s.book = bookWith(0);
    // The discount equals the whole gross of two lines at 125, so the base for the tax comes down
    // to 0.
    s.docDisC = "250";
    s._compute();
    EXPECT_NEAR(s.lines[0]->taxTotal, 0, 1e-9) << "nothing left to tax on the line either";
}

TEST_F(PosCart, ATapGrowsTheItemsFirstLineAndAScannedUnitOnlyItsOwnUnitsLine)
{
    PosState &s = fresh();
    const PosItem piece = item(7, 5, 1000, 1, 1);
    const PosItem carton = item(7, 55, 1000, 2, 12);
    ASSERT_TRUE(s._addToCart(piece, "piece", 0));
    // The last argument marks a scanned unit code. With it an item joins only a line of the same
    // unit; without it the item joins its first line whatever the unit. Quantity 6 is the amount
    // added, not the unit's factor, which is 12.
    ASSERT_TRUE(s._addToCart(carton, "carton", 0, 6, true));
    ASSERT_EQ(s.lines.size(), 2) << "a scanned unit code of another unit makes its own line";
    EXPECT_DOUBLE_EQ(s.lines[1]->qty, 6);
    EXPECT_DOUBLE_EQ(s.lines[1]->cu, 12);

    ASSERT_TRUE(s._addToCart(carton, "carton", 0, 6, true));
    EXPECT_DOUBLE_EQ(s.lines[1]->qty, 12) << "the same unit code grows its own line";
    EXPECT_EQ(*s.lines[1]->qtyC, "12");
    EXPECT_DOUBLE_EQ(s.lines[0]->qty, 1);

    // A tap on the carton with a price of 99 adds 1 to the piece line. Neither the carton's unit
    // nor the given price is taken over, since a price counts only when a line is made.
    ASSERT_TRUE(s._addToCart(carton, "carton", 99));
    EXPECT_DOUBLE_EQ(s.lines[0]->qty, 2) << "a tap grows the first line whatever its unit";
    EXPECT_DOUBLE_EQ(s.lines[0]->price, 5) << "growing a line never changes its price";
    EXPECT_EQ(s.lines.size(), 2);
}

TEST_F(PosCart, ANewLineTakesTheGivenPriceElseThePriceElseTheSalePrice)
{
    // A value counts as a price only above 0, so the last case skips both the missing given price
    // and the -1 and ends at the sale price of 4.
    struct Case {
        double given, price, salePrice, expected;
    } cases[] = {{12, 5, 4, 12}, {0, 5, 4, 5}, {0, 0, 4, 4}, {0, -1, 4, 4}};
    for (const Case &c : cases) {
        PosState &s = fresh();
        ASSERT_TRUE(s._addToCart(item(3, c.price, 10, 1, 1, c.salePrice), "x", c.given));
        EXPECT_DOUBLE_EQ(s.lines[0]->price, c.expected) << c.given << " " << c.price;
    }
}

TEST_F(PosCart, ANewLineCopiesTheItemsFields)
{
    PosState &s = fresh();
    const PosItem full = item(QStringLiteral(
        R"({"GetMID":9,"GetUID":3,"GetUnit":2,"GetCu":6,"GetPrice":8,"GetMatBalance":60,"GetCode":"AB","GetNum":"628",)"
        R"("GetANa":"سكر","GetENa":"Sugar","GetUnitName":"Box","GetFoto":"abc","GetTaxRateLn":5,"GetClassTax":1})"));
    ASSERT_TRUE(s._addToCart(full, "سكر", 0));
    const auto &line = *s.lines[0];
    EXPECT_EQ(line.mid, 9);
    EXPECT_EQ(line.uid, 3);
    EXPECT_DOUBLE_EQ(line.unit, 2);
    EXPECT_DOUBLE_EQ(line.cu, 6);
    EXPECT_DOUBLE_EQ(line.balance, 60);
    EXPECT_EQ(line.code, "AB");
    EXPECT_EQ(line.num, "628");
    EXPECT_EQ(line.unitName, "Box");
    EXPECT_EQ(line.foto, "abc");
    EXPECT_EQ(line.nameAlt, "Sugar") << "the name shown is the Arabic one, so the other is the English";
    EXPECT_DOUBLE_EQ(line.taxRateLn, 5);
    EXPECT_EQ(line.classTax, 1);
    EXPECT_FALSE(line.rateMissing);

    // Here the name shown is the English one, so the other name must be the Arabic one. The state
    // works out which is which from the name it is handed.
    s._addToCart(item(10, 1), "Item 10", 0);
    EXPECT_EQ(s.lines[1]->nameAlt, "مادة 10");
}

TEST_F(PosCart, WithoutTheBalanceRuleNothingIsCapped)
{
    PosState &s = fresh();
    // The item's balance is 0 and it is still sold, because the user signed in without the stock
    // rule.
    EXPECT_TRUE(s._addToCart(item(1, 5, 0), "x", 0));
    EXPECT_DOUBLE_EQ(s.lines[0]->qty, 1);
    s.lines[0]->qtyBox() = "50";
    s._qtyChanged(s.lines[0]);
    EXPECT_DOUBLE_EQ(s.lines[0]->qty, 50);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(PosCart, TheBalanceCapsQuantitiesInTheSelectedUnit)
{
    signInWith(blockOverBalance);
    PosState &s = fresh();
    EXPECT_FALSE(s._addToCart(item(1, 5, 0), "none", 0));
    EXPECT_TRUE(s.lines.isEmpty());
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0], "Stock balance | This item is out of stock");

    rec.messages.clear();
    // The cart starts with 7 of 7.5 in stock. One more would make 8, so the line is raised to 7.5
    // and the call still returns true, because something was added. The next call can add nothing
    // and returns false.
    ASSERT_TRUE(s._addToCart(item(2, 5, 7.5), "x", 0, 7));
    EXPECT_TRUE(s._addToCart(item(2, 5, 7.5), "x", 0));
    EXPECT_DOUBLE_EQ(s.lines[0]->qty, 7.5) << "a line of 7 grows to the 7.5 left";
    EXPECT_EQ(*s.lines[0]->qtyC, "7.5");
    EXPECT_FALSE(s._addToCart(item(2, 5, 7.5), "x", 0)) << "a line at its cap stays";
    EXPECT_DOUBLE_EQ(s.lines[0]->qty, 7.5);
    EXPECT_EQ(rec.messages.last(), "Stock balance | Only 7.5 in stock");

    rec.messages.clear();
    // The balance is counted in pieces and the line in cartons of 12, so the limit is 30 / 12 =
    // 2.5. The typed 4 is cut to that, and the box is rewritten to show it.
    ASSERT_TRUE(s._addToCart(item(3, 60, 30, 2, 12), "carton", 0, 1, true));
    const auto carton = s.lines.last();
    carton->qtyBox() = "4";
    s._qtyChanged(carton);
    EXPECT_DOUBLE_EQ(carton->qty, 2.5) << "30 pieces are 2.5 cartons of 12";
    EXPECT_EQ(*carton->qtyC, "2.5");
    EXPECT_EQ(rec.messages.last(), "Stock balance | Only 2.5 in stock");
}

TEST_F(PosCart, QuantityBoxAndStepButtons)
{
    PosState &s = fresh();
    s._addToCart(item(1, 5), "x", 0);
    const auto line = s.lines[0];
    struct Case {
        const char *typed;
        double qty;
        const char *shown;
    } typed[] = {{"3", 3, "3"}, {"٤٫٥", 4.5, "٤٫٥"}, {"-2", 0, "0"}, {"abc", 0, "abc"}, {"0", 0, "0"}};
    for (const Case &c : typed) {
        line->qtyBox() = QString::fromUtf8(c.typed);
        s._qtyChanged(line);
        EXPECT_DOUBLE_EQ(line->qty, c.qty) << c.typed;
        EXPECT_EQ(*line->qtyC, QString::fromUtf8(c.shown)) << c.typed;
    }
    // The last typed case left the quantity at 0, so the minus button raises it to 1 here instead
    // of lowering it.
    s._qtyStep(line, -1);
    EXPECT_DOUBLE_EQ(line->qty, 1) << "the minus button never goes below 1";
    s._qtyStep(line, +1);
    s._qtyStep(line, +1);
    EXPECT_DOUBLE_EQ(line->qty, 3);
    s._qtyStep(line, -1);
    EXPECT_DOUBLE_EQ(line->qty, 2);
    EXPECT_EQ(*line->qtyC, "2");
}

TEST_F(PosCart, PriceAndDiscountBoxes)
{
    PosState &s = fresh();
    s._addToCart(item(1, 5), "x", 0);
    const auto line = s.lines[0];
    line->rateMissing = true;
    // A comma is accepted as the decimal sign. Below, a negative price becomes 0 while its text
    // stays in the box, unlike a negative quantity.
    line->priceBox() = "7,25";
    s._priceEdited(line);
    EXPECT_DOUBLE_EQ(line->price, 7.25);
    EXPECT_FALSE(line->rateMissing) << "editing the price clears the rate warning";
    line->priceBox() = "-3";
    s._priceEdited(line);
    EXPECT_DOUBLE_EQ(line->price, 0);
    EXPECT_EQ(*line->priceC, "-3") << "the box keeps what was typed";

    // The percentage is kept between 0 and 100, so 150 becomes 100 and -5 becomes 0.
    for (const auto &[typed, pct] : {std::pair{"12.5", 12.5}, {"150", 100.0}, {"-5", 0.0}}) {
        line->disBox() = typed;
        s._disEdited(line);
        EXPECT_DOUBLE_EQ(line->disPct, pct) << typed;
    }
}

TEST_F(PosCart, UnitChanges)
{
    signInWith(blockOverBalance);
    PosState &s = fresh();
    s._addToCart(item(1, 5, 100), "x", 0, 5);
    const auto line = s.lines[0];
    // With 100 pieces in stock, boxes of 6 allow about 16.7, so the 5 fits and is kept.
    s._applyUnitChange(line, MatUnitRow::from(2, QString("Box of 6"), 6, 28));
    EXPECT_DOUBLE_EQ(line->qty, 5) << "a unit of factor 6 keeps the quantity";
    EXPECT_DOUBLE_EQ(line->price, 28);
    EXPECT_DOUBLE_EQ(line->unit, 2);
    EXPECT_EQ(line->uid, 2);
    EXPECT_EQ(line->unitName, "Box of 6");

    s._applyUnitChange(line, MatUnitRow::from(3, QString("Carton"), 24, 0));
    EXPECT_DOUBLE_EQ(line->price, 28) << "a unit without a price keeps the line's";
    // Cartons of 24 allow only 100 / 24, about 4.17, so the 5 is cut to that. A change of unit
    // does this silently, whereas typing too much shows a message.
    EXPECT_NEAR(line->qty, 100.0 / 24, 1e-9) << "capped without a message";
    EXPECT_TRUE(rec.messages.isEmpty());

    s._applyUnitChange(line, MatUnitRow::from(1, QString("Piece"), 1, 5));
    EXPECT_DOUBLE_EQ(line->qty, 1) << "a unit of factor exactly 1 sets the quantity to 1";
    EXPECT_DOUBLE_EQ(line->unit, 1);
}

TEST_F(PosCart, ARatePricedBookWarnsForAUnitWithoutARate)
{
    PosState &s = fresh();
    RatePricing cost;
    cost.mode = 1;
    // Rates are switched on but none are given, so both units used here lack one. The line keeps
    // the price it came with and carries the warning, which a change of unit sets again.
    cost.prices = RatePricing::Bases{};
    s.rates = cost;
    s._addToCart(item(1, 5), "x", 0);
    const auto line = s.lines[0];
    EXPECT_TRUE(line->rateMissing);
    s._applyUnitChange(line, MatUnitRow::from(2, QString("Box"), 6, 30));
    EXPECT_DOUBLE_EQ(line->price, 30) << "it keeps its own price";
    EXPECT_TRUE(line->rateMissing);
}

TEST_F(PosCart, TheUnitPickerOffersTheUnitsByName)
{
    PosState &s = fresh();
    s._addToCart(item(1, 5), "x", 0, 3);
    const auto line = s.lines[0];
    // The line has no units at this point, so the picker returns without asking anything.
    runTask(s._showUnitPicker(line));
    EXPECT_TRUE(rec.offered.isEmpty()) << "nothing to offer before the units are loaded";

    line->units = QList<MatUnitRow>{MatUnitRow::from(1, QString("Piece"), 1, 5), MatUnitRow::from(2, QString("Box"), 6, 28)};
    // An empty choice stands for the user closing the picker, and the line must keep its unit.
    rec.choice.reset();
    runTask(s._showUnitPicker(line));
    EXPECT_EQ(rec.offered, (QStringList{"Piece", "Box"}));
    EXPECT_EQ(line->uid, 1) << "a cancelled choice changes nothing";

    // The choice comes back as a name and is matched to the unit with that name, which is then
    // applied as in a unit change: the price becomes 28 and the quantity stays 3.
    rec.choice = "Box";
    runTask(s._showUnitPicker(line));
    EXPECT_EQ(line->uid, 2);
    EXPECT_EQ(*line->priceC, "28");
    EXPECT_EQ(*line->qtyC, "3");
}

TEST_F(PosCart, TheDiscountForAllLines)
{
    PosState &s = fresh();
    runTask(s._applyAllDis());
    EXPECT_EQ(rec.messages, QStringList{"Warning | The cart is empty"});

    s._addToCart(item(1, 5), "a", 0);
    s._addToCart(item(2, 5), "b", 0);
    // No line has a discount yet, so the value goes in without a question. It is limited to 100 as
    // in a line's own box.
    s.allDisC = "150";
    runTask(s._applyAllDis());
    EXPECT_DOUBLE_EQ(s.lines[0]->disPct, 100) << "lines without discount take it without a question";
    EXPECT_EQ(*s.lines[1]->disC, "100");

    // Now both lines have a discount that would be overwritten, so the state asks first and
    // changes nothing on a no.
    s.allDisC = "10";
    rec.answerYes = false;
    runTask(s._applyAllDis());
    EXPECT_DOUBLE_EQ(s.lines[0]->disPct, 100) << "a declined question changes nothing";
    rec.answerYes = true;
    runTask(s._applyAllDis());
    EXPECT_DOUBLE_EQ(s.lines[1]->disPct, 10);
    EXPECT_EQ(*s.lines[1]->disC, "10");
}

TEST_F(PosCart, AReturnTakesOnlyItemsOfItsSourceInvoice)
{
    PosState &s = fresh(23);
    EXPECT_TRUE(s._addToCart(item(1, 5), "any", 0)) << "a return without a source takes anything";
    // Setting the source invoice turns the check on, and retSrc is looked up by item id. Item 2 is
    // in it and is accepted; item 3 is not and is refused with a message.
    s.retInvId = 77;
    s.retSrc.insert(2, 4);
    EXPECT_FALSE(s._addToCart(item(3, 5), "Tea", 0));
    EXPECT_EQ(rec.messages.last(), "Warning | " + L::f("pos.retNotInSrc", {"Tea"}));
    EXPECT_TRUE(s._addToCart(item(2, 5), "Rice", 0));
}

TEST_F(PosCart, BadgesShowTheQuantityOfEachItemsFirstLine)
{
    PosState &s = fresh();
    s.items = {item(1, 5), item(2, 5), item(3, 5)};
    s._showItems();
    ASSERT_EQ(s.vms.size(), 3);
    EXPECT_TRUE(s.vms[1]->alternate());
    EXPECT_FALSE(s.vms[2]->alternate());

    // Item 1 gets two lines, 2.5 pieces and 3 cartons. The badge shows the first line's quantity
    // and not a sum, so it reads 2.5.
    s._addToCart(item(1, 5), "a", 0, 2.5);
    s._addToCart(item(1, 60, 100, 2, 12), "a carton", 0, 3, true);
    s._addToCart(item(2, 5), "b", 0, 3);
    EXPECT_EQ(s.vms[0]->badgeText(), "2.5");
    EXPECT_EQ(s.vms[1]->badgeText(), "3");
    EXPECT_EQ(s.vms[2]->badgeText(), "");

    s._removeLine(s.lines[0]);
    EXPECT_EQ(s.vms[0]->badgeText(), "3") << "the second line of the item counts once the first is gone";
    // After the removal the carton line is at index 0 and item 2's line at index 1, so this
    // empties the badge of item 2.
    s.lines[1]->qtyBox() = "0";
    s._qtyChanged(s.lines[1]);
    EXPECT_EQ(s.vms[1]->badgeText(), "") << "a quantity of 0 shows no badge";

    // Rebuilding the views must not lose the badges: they are worked out again from the cart,
    // which was not touched.
    s.items = {item(1, 5)};
    s._showItems();
    EXPECT_EQ(s.vms[0]->badgeText(), "3") << "new views get the badges of the cart";
}

TEST_F(PosCart, ASerialPresetMakesOneLineWithoutStockLimit)
{
    PosState &s = fresh(37);
    s._addPresetLine(SerialPreset{5, "Phone", 900, "SN-1", 700, 2, 3});
    ASSERT_EQ(s.lines.size(), 1);
    const auto &line = *s.lines[0];
    EXPECT_EQ(line.mid, 5);
    EXPECT_DOUBLE_EQ(line.qty, 1);
    EXPECT_DOUBLE_EQ(line.price, 900);
    EXPECT_EQ(line.serial, "SN-1");
    EXPECT_DOUBLE_EQ(line.cost, 700);
    EXPECT_EQ(line.colorId, 2);
    EXPECT_EQ(line.sizeId, 3);
    // A limit worked out from the largest double cannot be reached, so a line picked by its serial
    // number is not held back by stock.
    EXPECT_EQ(line.balance, std::numeric_limits<double>::max());
}
