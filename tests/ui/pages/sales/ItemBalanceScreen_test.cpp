/*
 * Opens the item balance page against the test server and compares what its controls show with the
 * page's own state. The fixture waits until the filters and a first list of items have arrived;
 * the tests then type, press Enter or emit a picker's signal and wait again before checking.
 * Counting the catalogue requests tells a change that only touches the search box from one that
 * goes to the server.
 */
#include "ui/pages/sales/ItemBalancePage.h"

#include "core/Fmt.h"
#include "ui/CountChip.h"
#include "ui/IcText.h"
#include "ui/PickBox.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"
#include "ui_kit/C.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

class ItemBalanceScreen : public StockScreenTest {
protected:
    void openPage()
    {
        // The wait asks for items as well as for an idle page, so a starting store with an empty
        // list would time out here.
        page = show(new ItemBalancePage);
        ASSERT_TRUE(waitUntil([this] { return settled() && !page->state().items.isEmpty(); }));
    }
    // Being idle is not enough, since the filters must have loaded too. The QPointer turns null
    // when the page is deleted, and that counts as not settled.
    bool settled() const { return page && page->state().filtersReady && !page->state().busy; }
    int asked() const { return server.countOf("Documents/PosCatalog"); }

    QPointer<ItemBalancePage> page;
};

}

TEST_F(ItemBalanceScreen, ListsTheStoresBalancesAndReloadsOnAStoreOrCategory)
{
    openPage();
    const ItemBalanceState &s = page->state();
    EXPECT_EQ(control<PickBox>(page, "mb.store")->shownText(), s.storeNames[1]);
    EXPECT_EQ(control<CountChip>(page, "mb.count")->text(), QString::number(s.items.size()));
    EXPECT_EQ(control<IcText>(page, "mb.footcount")->source(), L::f("mb.count", {s.items.size()}));
    EXPECT_EQ(control<IcText>(page, "mb.foottotal")->source(), L::f("mb.totalBal", {Fmt::n(s.totalBalance())}));
    auto *list = control<GridList>(page, "mb.list");
    // Without a negative balance the index equals the list's size, and the assertion below stops
    // the test before a row that does not exist is read.
    const int negative = int(std::find_if(s.items.begin(), s.items.end(), [](const PosItem &i) { return i.getMatBalance() < 0; })
                             - s.items.begin());
    ASSERT_LT(negative, s.items.size());
    const GridText shown = list->rows().cells(negative)[3].texts[0];
    EXPECT_TRUE(shown.text.startsWith('-')) << "a negative balance keeps its sign";
    EXPECT_EQ(shown.style.color, C::danger());

    savePicture("sales", "balances");

    // s refers to the live state, so the first store's total has to be copied before the store
    // changes.
    const double mainTotal = s.totalBalance();
    const int before = asked();
    const qint64 loadsBefore = page->state().generation;
    QTest::keyClicks(control<QLineEdit>(page, "mb.search"), "zzz");
    EXPECT_EQ(page->state().generation, loadsBefore) << "typing alone loads nothing";
    EXPECT_EQ(asked(), before);
    emit control<PickBox>(page, "mb.store")->activated(2);
    ASSERT_TRUE(waitUntil([&] { return settled() && page->state().storeIndex == 2; }));
    // Cleared before the category is chosen, because the wait below needs a list with items in it.
    control<QLineEdit>(page, "mb.search")->clear();
    emit control<PickBox>(page, "mb.cat")->activated(1);
    ASSERT_TRUE(waitUntil([&] { return settled() && page->state().catIndex == 1 && !page->state().items.isEmpty(); }));
    EXPECT_LT(page->state().totalBalance(), mainTotal) << "the van holds a share of one category";
}

TEST_F(ItemBalanceScreen, InArabicTheNamesAreTheArabicOnes)
{
    useLang("ar");
    openPage();
    const QString name = control<GridList>(page, "mb.list")->rows().cells(0)[0].texts[0].text;
    EXPECT_TRUE(name.contains(QString::fromUtf8("أرز"))) << name.toStdString();
    savePicture("sales", "balances");
}

TEST_F(ItemBalanceScreen, EnterInTheSearchAsksTheServerAtOnce)
{
    openPage();
    const int before = asked();
    auto *field = control<QLineEdit>(page, "mb.search");
    QTest::keyClicks(field, "no-such-item-xyz");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return settled() && asked() > before; }));
    settle();
    EXPECT_TRUE(control<QWidget>(page, "mb.empty")->isVisible());
    EXPECT_FALSE(page->state().offerServer);
}
