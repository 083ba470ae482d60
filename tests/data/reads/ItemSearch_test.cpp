/*
 * Checks item search at three levels: the lowercased key text made from an item's fields, the
 * matcher that looks for a term's words in that text, and the index that answers for a whole list
 * at once. Expected hits are written out by hand, and the index is also compared with the matcher
 * run item by item, so the two must agree. Key texts and indexes outlive a single call, so the
 * tests that look at identity or size call resetForTest before they start.
 */
#include "data/ItemKeys.h"
#include "data/ItemMatcher.h"

#include <gtest/gtest.h>

namespace {

// Every item made here has id 1, so no test below can pass by telling items apart by id. A code or
// number left out is an empty text, not an absent field.
PosItem item(const char *ar, const char *en, const char *code = "", const char *num = "")
{
    return PosItem(Js::build({{"GetMID", 1}, {"GetANa", ar}, {"GetENa", en}, {"GetCode", code}, {"GetNum", num}}));
}

struct MatchCase {
    const char *term;
    bool accepted;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MatchCase &c, std::ostream *os) { *os << '"' << c.term << '"'; }

class WordMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WordMatch, AgainstOneItem)
{
    const PosItem rice = item("أرز بسمتي الواحة", "Al Waha BASMATI Rice", "IT-1001", "6281000");
    EXPECT_EQ(ItemMatcher(QString::fromUtf8(GetParam().term))(rice), GetParam().accepted) << GetParam().term;
}

// The term is split at blanks, and each word has to lie inside one field. "riceit" would fit only
// if the English name ran straight into "IT-1001", and "1001628" only if the code ran into
// "6281000".
INSTANTIATE_TEST_SUITE_P(
    Terms, WordMatch,
    ::testing::Values(MatchCase{"", true}, MatchCase{" \t ", true}, MatchCase{"basmati", true},
                      MatchCase{"  BASMATI \t\t الواحة  ", true}, // words from both names, in any order
                      MatchCase{"rice al", true}, MatchCase{"it-10", true}, MatchCase{"628100", true},
                      MatchCase{"بسمتي", true}, MatchCase{"sugar", false}, MatchCase{"basmati sugar", false},
                      // only across the border of two fields
                      MatchCase{"riceit", false}, MatchCase{"الواحةal", false}, MatchCase{"1001628", false}));

TEST(ItemKeys, AbsentAndNumericFieldsAndCase)
{
    const PosItem odd(Js::build({{"GetANa", nullptr}, {"geteNA", "Pen"}, {"GetNum", 12345}}));
    // The order is Arabic name, English name, code, number, with \x01 between them; null and
    // absent fields leave their place empty. The literal is split before the digits because a hex
    // escape would swallow them.
    EXPECT_EQ(ItemKeys::make(odd), QString("\x01pen\x01\x01") + "12345");
    EXPECT_TRUE(ItemMatcher(u"PEN 234")(odd));
}

TEST(ItemKeys, MadeOncePerObjectAndForgottenWithIt)
{
    ItemKeys::resetForTest();
    const PosItem first = item("سكر", "Sugar");
    const QString &key = ItemKeys::of(first);
    // A copy of the item shares the text.
    const PosItem copy = first;
    EXPECT_EQ(&ItemKeys::of(copy), &key);
    // The text is of the item as first seen: it is made once, not on every search.
    const QString made = key;
    // The text was copied just above, so the checks below compare content as well as address: a
    // text rewritten in place would keep its address.
    first.arrangeNames(QStringLiteral("en"));
    EXPECT_EQ(&ItemKeys::of(first), &key);
    EXPECT_EQ(ItemKeys::of(first), made);
    {
        // Holds 5000 items alive together while their texts are made; all of them die at the end
        // of the block.
        QList<PosItem> passing;
        for (int i = 0; i < 5000; ++i)
            passing << item("صنف", "Passing item");
        for (const PosItem &p : passing)
            ItemKeys::of(p);
    }
    // These items are temporaries that die right after each call. With the block above that makes
    // 10000 dead items, so a size below 5000 shows that texts are dropped, though not at once.
    for (int i = 0; i < 5000; ++i)
        ItemKeys::of(item("صنف", "Later item"));
    EXPECT_LT(ItemKeys::sizeForTest(), 5000) << "texts of dead items are dropped";
    EXPECT_EQ(&ItemKeys::of(first), &key);
}

}

#include "data/CatalogIndex.h"
#include "support/RunTask.h"

namespace {

// Both tasks are started before either is awaited, so the second request can arrive while the
// first is still being worked on.
QCoro::Task<> prepareTwice(QList<PosItem> items)
{
    QCoro::Task<> first = CatalogIndex::prepare(items);
    QCoro::Task<> second = CatalogIndex::prepare(items);
    co_await std::move(first);
    co_await std::move(second);
}

TEST(CatalogIndex, FindsWhatTheMatcherAcceptsInListOrder)
{
    CatalogIndex::resetForTest();
    const QList<PosItem> items{item("سكر أبيض", "White Sugar ab", "IT-1"), item("cd Salt", "ملح", "IT-2"),
                               item("أرز", "Rice", "IT-3", "ab"), item("Sugar Cubes", "مكعبات سكر", "IT-4"),
                               item("حلوى 🍬", "Candy", "IT-5")};
    struct Case {
        const char *term;
        QList<qsizetype> hits;
    };
    // "cubes white" has its words in two different items and so finds nothing, and "bc" and "abcd"
    // would need letters from separate fields.
    const Case cases[] = {
        {"sugar", {0, 3}},      {"SUGAR سكر", {0, 3}}, {"white سكر", {0}},  {"ab", {0, 2}},
        {"bc", {}},             {"abcd", {}},          {"it-", {0, 1, 2, 3, 4}}, {"", {0, 1, 2, 3, 4}},
        {"cubes white", {}},    {"s", {0, 1, 3}},      {"🍬", {4}},       {"CANDY 🍬 حلوى", {4}},
    };
    const auto index = CatalogIndex::of(items);
    for (const Case &c : cases) {
        const ItemMatcher matcher(QString::fromUtf8(c.term));
        EXPECT_EQ(index->find(matcher), c.hits) << c.term;
        QList<qsizetype> oneByOne;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (matcher(items[i]))
                oneByOne << i;
        EXPECT_EQ(oneByOne, c.hits) << c.term;
    }
}

TEST(CatalogIndex, KeptForTheSameListOnly)
{
    CatalogIndex::resetForTest();
    QList<PosItem> items{item("سكر", "Sugar")};
    const QList<PosItem> same = items;
    const auto index = CatalogIndex::of(items);
    EXPECT_EQ(CatalogIndex::of(same), index);
    // Until here both lists share one storage; the append detaches this one, so the index made
    // earlier no longer fits it.
    items.append(item("ملح", "Salt"));
    const auto grown = CatalogIndex::of(items);
    EXPECT_NE(grown, index);
    EXPECT_EQ(grown->find(ItemMatcher(u"salt")), QList<qsizetype>{1});
}

TEST(CatalogIndex, MadeAsideItFindsWhatTheOneMadeHereFindsAndLetsGoOfAForgottenList)
{
    CatalogIndex::resetForTest();
    QList<PosItem> items;
    // The remainders by 2, 3 and 5 repeat together only every 30 items, so each mix of names and
    // number occurs.
    for (int i = 0; i < 3000; ++i)
        items << item(i % 2 ? "سكر" : "ملح", i % 3 ? "Sugar" : "Salt", "IT-1", i % 5 ? "" : "62800");
    // A name the server sent as a number, and one as an object, read as their text.
    items << PosItem(Js::build({{"GetANa", 628}, {"GetENa", JsonValue(Js::build({{"x", "salt"}}).map())}}));
    const CatalogIndex direct(items);
    test_support::runTask(prepareTwice(items));
    const auto prepared = CatalogIndex::of(items);
    EXPECT_EQ(CatalogIndex::of(items), prepared) << "both callers were served by one index";
    for (const char *term : {"sugar", "salt", "سكر ملح", "62800", "628", "it-1 salt", "nothing"}) {
        const ItemMatcher matcher(QString::fromUtf8(term));
        EXPECT_EQ(prepared->find(matcher), direct.find(matcher)) << term;
    }
    CatalogIndex::forget(items);
    // The list is detached only when nobody else shares its storage. Both indexes are still alive
    // here, so neither may hold a copy of the list.
    EXPECT_TRUE(items.isDetached()) << "no copy of a forgotten list is kept";
    EXPECT_NE(CatalogIndex::of(items), prepared);
}

}
