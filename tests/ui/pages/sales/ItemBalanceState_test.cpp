/*
 * Tests the state behind the item balance page without any widgets, running its two tasks
 * directly: first the filters, which fill the stores and categories and choose the user's store,
 * then the load, which fills the items, the total and the text for an empty list. The load takes a
 * search text and a flag that sends the search to the server. Sign-in, the server's data and the
 * offline switch are set before the task they should affect.
 */
#include "ui/pages/sales/ItemBalanceState.h"

#include "data/OfflineDataMissing.h"
#include "session/AppSession.h"
#include "ui/pages/stock/StockSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

class ItemBalanceStateTest : public StockSessionTest {
protected:
    // Gives the sales rep the permission bits of Opt5 given, for the next sign-in.
    void setRepOpt5(int opt5)
    {
        // The Qt JSON getters return copies, so the change is written back from the inside out:
        // permissions into the user, the user into the array, the array into the company. Only the
        // company itself is reached by reference. The rep has to be the second user in that array.
        QJsonObject &company = *server.companyOf("demo");
        QJsonArray users = company.value("Users").toArray();
        QJsonObject rep = users[1].toObject();
        QJsonObject perms = rep.value("Perms").toObject();
        perms["Opt5"] = opt5;
        rep["Perms"] = perms;
        users[1] = rep;
        company["Users"] = users;
    }
    QList<double> balances(const ItemBalanceState &s) const
    {
        QList<double> out;
        for (const PosItem &item : s.items)
            out << item.getMatBalance();
        return out;
    }
};

}

TEST_F(ItemBalanceStateTest, TheFiltersStartFromTheUsersBranchAndStore)
{
    ItemBalanceState s;
    // Id 0 stands for all stores and keeps index 0 after the load, so ids and names line up: index
    // 1 is the first single store.
    EXPECT_EQ(s.storeIds, QList<qint64>{0});
    EXPECT_TRUE(s.storeNames.isEmpty()) << "no name until the filters load";
    runTask(s._loadFilters());
    EXPECT_TRUE(s.filtersReady);
    EXPECT_EQ(s.branch, 1);
    EXPECT_EQ(s.storeIds, (QList<qint64>{0, 1, 2, 3}));
    EXPECT_EQ(s.storeNames.first(), L::t("mb.allStores"));
    EXPECT_EQ(s.storeIndex, 1) << "the admin's own store";
    EXPECT_FALSE(s.cats.isEmpty());
    // One option more than the categories, for the entry that means all of them.
    EXPECT_EQ(s.categoryOptions().size(), s.cats.size() + 1);

    signInWithKey("rep1", "1111", "77");
    ItemBalanceState rep;
    runTask(rep._loadFilters());
    EXPECT_EQ(rep.selectedStore(), 2) << "the rep's van";
}

TEST_F(ItemBalanceStateTest, ZeroAndNegativeBalancesAreHiddenOnlyUnderThePermission)
{
    // The admin case sets the bit on the rep's account and then signs in as admin, so the rep's
    // permission must not affect the admin's list. The two rep cases differ in this bit alone,
    // which ties the hiding to it.
    const int hideNoBalance = 1 << 29;
    struct Case {
        const char *user, *password, *key;
        int repOpt5;
        bool hidden;
    } cases[] = {
        {"admin", "1234", "", hideNoBalance, false},
        {"rep1", "1111", "77", 0x0033, false},
        {"rep1", "1111", "77", 0x0033 | hideNoBalance, true},
    };
    for (const Case &c : cases) {
        setRepOpt5(c.repOpt5);
        signInWithKey(c.user, c.password, c.key);
        ItemBalanceState s;
        runTask(s._loadFilters());
        // Replaces the user's own store with the same one for all cases, so that only the
        // permission can make the lists differ.
        s.storeIndex = 1;
        runTask(s._load(QString(), false));
        ASSERT_FALSE(s.items.isEmpty());
        const QList<double> shown = balances(s);
        // For the cases that hide nothing this also demands a zero or negative balance in the
        // server's data; without one the hiding would prove nothing.
        const bool anyNotPositive = std::any_of(shown.begin(), shown.end(), [](double b) { return b <= 0; });
        EXPECT_EQ(anyNotPositive, !c.hidden) << c.user << " " << c.repOpt5;
        double sum = 0;
        for (double b : shown)
            sum += b;
        EXPECT_DOUBLE_EQ(s.totalBalance(), sum);
        EXPECT_EQ(s.emptyText, L::t("mb.none"));
    }
}

TEST_F(ItemBalanceStateTest, ALocalSearchWithoutAMatchOffersTheServerAndTheServerSearchEndsWithTheNote)
{
    ItemBalanceState s;
    runTask(s._loadFilters());
    runTask(s._load(QString(), false));
    const int before = server.countOf("Documents/PosCatalog");
    // With false the search stays local, and finding nothing makes the state offer the server. The
    // same text with true is the server search, after which there is nothing further to offer.
    runTask(s._load("no-such-item-xyz", false));
    EXPECT_TRUE(s.items.isEmpty());
    EXPECT_TRUE(s.offerServer);
    runTask(s._load("no-such-item-xyz", true));
    EXPECT_FALSE(s.offerServer);
    EXPECT_GT(server.countOf("Documents/PosCatalog"), before) << "the server was asked";
    EXPECT_EQ(s.emptyText, L::t("mb.none"));

    AppSession::setOffline(true);
    runTask(s._load("no-such-item-xyz", false));
    EXPECT_FALSE(s.offerServer) << "offline there is no server to offer";
}

TEST_F(ItemBalanceStateTest, OfflineWithNothingCachedTheListSaysWhatIsMissingAndTheStoresOfferAllAlone)
{
    // Goes offline before the filters have ever loaded, so there is no earlier answer to fall back
    // on. The pickers keep their entry for all, and the empty text names the missing items instead
    // of saying that none were found.
    AppSession::setOffline(true);
    ItemBalanceState s;
    runTask(s._loadFilters());
    EXPECT_EQ(s.storeNames, QStringList{L::t("mb.allStores")});
    EXPECT_EQ(s.storeIndex, 0);
    EXPECT_EQ(s.categoryOptions(), QStringList{L::t("mb.allCats")});
    runTask(s._load(QString(), false));
    EXPECT_TRUE(s.items.isEmpty());
    EXPECT_EQ(s.emptyText, OfflineDataMissing(L::t("svc.items")).text());
}
