/*
 * Checks scans and unit lists, both as the server answers them and as the device rebuilds them
 * from the stored catalogue and unit codes. The first part tests the plain conversion of an item
 * and a coded unit into a scan result. The rest needs the fixture's set-up, which reads catalogue
 * and codes online before any test goes offline. Request counts and list lengths tell which source
 * an answer came from.
 */
#include "ReadsFixture.h"
#include "data/OfflineDataMissing.h"
#include "net/MatUnitRow.h"
#include "net/UnitScanItem.h"

using test_support::runTask;

namespace {

// The type, unit and item are the input; all fields from price on are what the scan result must
// hold.
struct UnitScanCase {
    const char *what;
    qint64 tp;
    const char *unit;
    const char *item;
    double price, cu, unitKind, quant;
    qint64 uid;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UnitScanCase &c, std::ostream *os) { *os << c.what; }

class ScanItem : public ::testing::TestWithParam<UnitScanCase> {};

TEST_P(ScanItem, IsBuiltFromTheItemAndTheCodedUnit)
{
    const UnitScanCase &c = GetParam();
    const PosItem item(Js::parse(c.item));
    const UnitScanItem got = Data::toScanItem(item, UnitCodeRow(Js::parse(c.unit)), c.tp);
    EXPECT_DOUBLE_EQ(got.getPrice(), c.price) << c.what;
    EXPECT_DOUBLE_EQ(got.getCu(), c.cu) << c.what;
    EXPECT_DOUBLE_EQ(got.getUnit(), c.unitKind) << c.what;
    EXPECT_DOUBLE_EQ(got.getQuant(), c.quant) << c.what;
    EXPECT_EQ(got.getUID(), c.uid) << c.what;
    EXPECT_EQ(got.getMID(), item.getMID()) << c.what;
    EXPECT_EQ(got.getANa(), item.getANa()) << c.what;
}

// The first item has a price of 2.5 beside a sale price of 3. The second has a price of 0, which
// makes the conversion start from the sale price.
const char *const pen = R"({"GetMID":7,"GetANa":"قلم","GetUID":1,"GetUnitName":"حبة","GetPrice":2.5,"GetSalePrice":3})";
const char *const free = R"({"GetMID":7,"GetANa":"قلم","GetUID":1,"GetPrice":0,"GetSalePrice":3})";

// With factor 6, types 23 and 20 give 2.5 × 6 = 15 and pass over the unit's own 12, while type 22
// takes the 12 and returns to 15 only when the own price is 0. The last case starts from the sale
// price: 3 × 2 = 6.
INSTANTIATE_TEST_SUITE_P(
    Units, ScanItem,
    ::testing::Values(
        UnitScanCase{"sales return prices by factor", 23, R"({"U":3,"UN":"علبة","R":6,"P":12,"Q":2})", pen, 15, 6, 2, 2, 3},
        UnitScanCase{"purchase prices by factor", 20, R"({"U":3,"R":6,"P":12})", pen, 15, 6, 2, 1, 3},
        UnitScanCase{"a sale takes the unit's own price", 22, R"({"U":3,"R":6,"P":12})", pen, 12, 6, 2, 1, 3},
        UnitScanCase{"no own price: factor times base", 22, R"({"U":3,"R":6,"P":0})", pen, 15, 6, 2, 1, 3},
        UnitScanCase{"factor 1 is the first unit", 22, R"({"U":4,"R":1,"P":0})", pen, 2.5, 1, 1, 1, 4},
        UnitScanCase{"factor 0 counts as 1", 22, R"({"U":4,"R":0})", pen, 2.5, 1, 1, 1, 4},
        UnitScanCase{"no unit id keeps the item's unit", 22, R"({"U":0,"R":6})", pen, 15, 1, 1, 1, 1},
        UnitScanCase{"no price: the sale price", 23, R"({"U":3,"R":2,"P":9})", free, 6, 2, 2, 1, 3}));

class UnitsAndScans : public test_support::ReadsFixture {
protected:
    // Catalogue and codes are read while online because the offline tests below have nothing else
    // to rebuild from.
    void SetUp() override
    {
        ReadsFixture::SetUp();
        setItems(40);
        runTask(Data::posCatalog({}, 0, store, branch, false));
        ASSERT_TRUE(runTask(Data::unitCodesMap(true)));
    }
    QJsonObject itemAt(int i) { return demo()["Items"].toArray().at(i).toObject(); }
};

TEST_F(UnitsAndScans, ScansFallBackToTheDeviceOffline)
{
    const QString barcode = itemAt(0).value("Barcode").toString();
    const auto online = runTask(Data::unitCodeScan(barcode, 22, branch, store));
    ASSERT_TRUE(online);
    EXPECT_EQ(online->getMID(), 1001);
    EXPECT_EQ(server.countOf("Documents/UnitCodeScan"), 1);

    // Unknown to the server: the device looks again.
    server.script("Documents/UnitCodeScan", fake::Answer::refusal("الرمز غير معرف"));
    // The server refused the code, yet a result comes back, so it was found in the device's own
    // copy.
    EXPECT_TRUE(runTask(Data::unitCodeScan(barcode, 22, branch, store)));

    goOffline();
    // Built first: a string expression made in a coroutine's argument list does not survive there.
    const QString spaced = QStringLiteral(" 1") + barcode + QStringLiteral(" ");
    // A "1" before the barcode makes the carton's code, and the blanks around it are ignored.
    const auto carton = runTask(Data::unitCodeScan(spaced, 22, branch, store));
    ASSERT_TRUE(carton);
    EXPECT_EQ(carton->getMID(), 1001);
    EXPECT_DOUBLE_EQ(carton->getCu(), 12);
    EXPECT_DOUBLE_EQ(carton->getUnit(), 2);
    // The carton costs 12 pieces less 3 percent, rounded to 2 decimals: a piece at 2.50 would give
    // 29.10.
    EXPECT_DOUBLE_EQ(carton->getPrice(), std::round(itemAt(0).value("Price").toDouble() * 12 * 0.97 * 100) / 100);
    // The two requests are the ones made online; the offline scan added none.
    EXPECT_EQ(server.countOf("Documents/UnitCodeScan"), 2);
    EXPECT_FALSE(runTask(Data::unitCodeScan("NO-SUCH-CODE", 22, branch, store)));
    EXPECT_FALSE(runTask(Data::unitCodeScan(barcode, 22, branch, 3))) << "no catalogue kept for that store";
    EXPECT_TRUE(runTask(Data::unitCodeScan(barcode, 22, 9, 1, branch))) << "the price list's branch";
}

TEST_F(UnitsAndScans, UnitsAreRebuiltOfflineFromTheCatalogueAndTheCodes)
{
    const QJsonObject item = itemAt(0);
    const double base = item.value("Price").toDouble();
    goOffline();
    const QList<MatUnitRow> sale = runTask(Data::matUnits(1001, 4));
    // The rows are the item's own unit, its second unit and the coded carton, in that order. The
    // assert guards the indexing.
    ASSERT_EQ(sale.size(), 3);
    EXPECT_EQ(sale[0].uid(), item.value("UnitId").toInteger());
    EXPECT_DOUBLE_EQ(sale[0].cu(), 1);
    EXPECT_DOUBLE_EQ(sale[0].price(), base);
    EXPECT_EQ(sale[1].uid(), 2) << "the second unit";
    EXPECT_DOUBLE_EQ(sale[1].price(), 12 * base);
    EXPECT_DOUBLE_EQ(sale[2].cu(), 12) << "the coded carton";
    EXPECT_DOUBLE_EQ(sale[2].price(), std::round(base * 12 * 0.97 * 100) / 100) << "its own price in list 4";
    const QList<MatUnitRow> other = runTask(Data::matUnits(1001, 1));
    ASSERT_EQ(other.size(), 3);
    // The carton's own price holds in list 4 only; list 1 gets 12 times the base without the 3
    // percent off.
    EXPECT_DOUBLE_EQ(other[2].price(), 12 * base) << "factor times base in other lists";

    // Found in a stored catalogue when the one in memory is gone.
    Data::_catalogHot.reset();
    // With the catalogue in memory dropped, the same three units have to come from the copy on the
    // device.
    EXPECT_EQ(runTask(Data::matUnits(1001, 4)).size(), 3);
    // An item that carries no codes has its own unit only.
    EXPECT_EQ(runTask(Data::matUnits(1002, 4)).size(), 1);
    // An item that no stored catalogue knows throws, so it can't be mistaken for an item without
    // units.
    EXPECT_THROW(runTask(Data::matUnits(99999, 4)), OfflineDataMissing);
}

TEST_F(UnitsAndScans, UnitsTheServerAnsweredWinOverTheRebuild)
{
    EXPECT_TRUE(runTask(Data::matUnits(99999, 4)).isEmpty());
    // The server gives two units where the rebuild gives three, so the length shows offline which
    // source was used.
    EXPECT_EQ(runTask(Data::matUnits(1001, 4)).size(), 2);
    goOffline();
    EXPECT_TRUE(runTask(Data::matUnits(99999, 4)).isEmpty()) << "the cached empty list";
    EXPECT_EQ(runTask(Data::matUnits(1001, 4)).size(), 2) << "the server's units, not the rebuild";
}

TEST_F(UnitsAndScans, UnitCodesBelongToTheirScope)
{
    const UnitCodes mine = runTask(Data::unitCodesMap());
    ASSERT_TRUE(mine);
    EXPECT_EQ(server.countOf("Mobile/UnitCodes"), 1) << "without refresh the server is not asked";
    // Compares the pointers, so a second table with equal content would not pass.
    EXPECT_EQ(runTask(Data::unitCodesMap()), mine) << "the table in memory is kept";
    // Signing in as another user changes the scope. The first user's table must not be given out
    // now, and is there again once that user returns.
    AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true})")), "demo", "sara", false);
    EXPECT_FALSE(runTask(Data::unitCodesMap())) << "another user's table is not answered";
    AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true})")), "demo", "admin", false);
    EXPECT_EQ(runTask(Data::unitCodesMap())->size(), 40);
}

}
