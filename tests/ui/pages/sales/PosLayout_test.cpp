/*
 * Checks the parts of the sales page that can be tested without showing it: the width rules of the
 * cart panel, the text of the rate bar and the search in the source invoices. The width rules are
 * static functions of numbers and flags. The rate text comes from a PosState given a book and the
 * prices derived from it, under a fake clock so that the age of a rate is fixed. The search runs
 * on a model filled once and filtered again for each search.
 */
#include "core/Clock.h"
#include "core/Fmt.h"
#include "support/FakeClock.h"
#include "support/TempDataDir.h"
#include "ui/pages/sales/PosFixture.h"
#include "ui/pages/sales/PosPage.h"
#include "ui/pages/sales/SourceInvoiceModel.h"

#include <gtest/gtest.h>

using namespace sales_test;
using test_support::runTask;

namespace {

// The text without the direction isolates the texts put around their values.
QString plain(QString text)
{
    // U+2066 to U+2068 open an isolate and U+2069 closes it. They are invisible, so a comparison
    // with plainly typed text would fail for no visible reason.
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

// The day i % 28 + 1 stays within 1 to 28, so each date is valid in January: invoice 90 gets
// number 1090 and 2026-01-07.
SourceInvoiceRow invoice(int i, const QString &customer)
{
    return SourceInvoiceRow(Js::parse(QStringLiteral(R"({"IID":%1,"INum":"%2","IDate":"2026-01-%3","CSName":"%4"})")
                                          .arg(i)
                                          .arg(1000 + i)
                                          .arg(i % 28 + 1, 2, 10, QChar('0'))
                                          .arg(customer)
                                          .toUtf8()));
}

}

TEST(PosLayout, TheCartPanelsWidthItsNarrowRowsAndItsTotalsCardFollowTheSpace)
{
    // The panel takes 40% of the space, held between 400 and 560: 2000 would give 800 and is cut
    // to 560.
    EXPECT_EQ(PosPage::cartWidth(980), 400) << "40% is 392";
    EXPECT_EQ(PosPage::cartWidth(1200), 480);
    EXPECT_EQ(PosPage::cartWidth(2000), 560);
    // The limit depends on the columns shown: 380 is too narrow for both but enough for the
    // discount alone, and with the line total alone the limit lies exactly at 330.
    const struct {
        int width;
        bool lineTotal, lineDiscount, narrow;
    } rows[] = {
        {400, true, true, false}, {380, true, true, true}, {380, false, true, false}, {330, true, false, false},
        {329, true, false, true},
    };
    for (const auto &r : rows)
        EXPECT_EQ(PosPage::cartNarrow(r.width, r.lineTotal, r.lineDiscount), r.narrow) << r.width;
    EXPECT_EQ(PosPage::totalsNeed(true, true), 306);
    EXPECT_EQ(PosPage::totalsNeed(false, true), 344);
    EXPECT_EQ(PosPage::totalsNeed(true, false), 262);
}

TEST(PosRateBar, TheRuleTheRateAndItsWarnings)
{
    test_support::TempDataDir dir;
    runTask(L::setLang("en"));
    test_support::FakeClock clock;
    // Book times and expected texts derive from the same clock the state reads, so "today" cannot
    // change between building a case and checking it.
    const QDateTime now = Clock::now();
    const QString today = now.toString(Qt::ISODate);
    const QString yesterday = now.addDays(-1).toString(Qt::ISODate);
    const struct {
        const char *what;
        QString book;
        bool withMap;
        QString rule, warning;
    } cases[] = {
        {"fetched today", R"({"RateBase":4,"RatePct":5,"MainRate":3.75,"MainCode":"USD","FetchedAt":")" + today + R"("})",
         false, "Pricing: Sale price +5% · Rate: 1 USD = 3.75", ""},
        {"fetched yesterday", R"({"RateBase":4,"RatePct":0,"MainRate":3.75,"MainName":" Dollar ","FetchedAt":")" + yesterday + R"("})",
         false, "Pricing: Sale price +0% · Rate: 1 Dollar = 3.75",
         "Rate from " + Fmt::day(now.addDays(-1)) + " " + now.addDays(-1).toString("HH:mm")},
        {"no fetch time, no currency", R"({"RateBase":4,"RatePct":-2.5,"MainRate":2})", false,
         "Pricing: Sale price -2.5% · Rate: 1 = 2", "Rate from —"},
        {"no main rate", R"({"RateBase":4,"RatePct":1,"MainRate":0})", false, "Pricing: Sale price +1%",
         "No exchange rate set for the book"},
        {"cost prices not downloaded", R"({"RateBase":1,"RatePct":1,"MainRate":3})", false, "Pricing: Cost price +1%",
         "Base prices not downloaded, usual prices"},
    };
    for (const auto &c : cases) {
        PosState s(22, 11);
        s.book = BookDefaults(Js::parse(c.book.toUtf8()));
        // RatePricing is derived from the book, so the book has to be set first. Without the map,
        // RateBase 1 warns that base prices are missing, while RateBase 4 needs none.
        s.rates = RatePricing::of(*s.book, c.withMap ? std::optional(RatePricing::Bases{}) : std::nullopt);
        const PosState::RateText text = s._rateText();
        EXPECT_EQ(plain(text.rule), c.rule) << c.what;
        EXPECT_EQ(plain(text.warning), c.warning) << c.what;
    }
}

TEST(SourceInvoiceSearch, EveryWordMustOccurInOneOfTheFieldsAndTheCapComesAfterTheFilter)
{
    test_support::TempDataDir dir;
    QList<SourceInvoiceRow> rows;
    // Invoice 90 lies beyond the cap of 80 rows, so finding it proves that the filter runs over
    // the whole list first. It is also the one without "Shop", which leaves 94 matches for that
    // word, cut to 80.
    for (int i = 1; i <= 95; ++i)
        rows << invoice(i, i == 90 ? QStringLiteral("Nasser Trading") : QStringLiteral("Shop %1").arg(i));
    SourceInvoiceModel model;
    model.setInvoices(rows);
    const auto found = [&](const QString &search) {
        model.setSearch(search);
        QList<qint64> ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << model.invoice(row).iid();
        return ids;
    };
    EXPECT_EQ(found(QString()).size(), 80);
    EXPECT_EQ(found(QStringLiteral("nasser")), QList<qint64>{90});
    EXPECT_EQ(found(QStringLiteral("1090   trad")), QList<qint64>{90}) << "a number and a customer word in different fields";
    // Invoice 90 has the number but no field with "shop"; one matching word is not enough.
    EXPECT_TRUE(found(QStringLiteral("1090 shop")).isEmpty());
    EXPECT_EQ(found(QStringLiteral("shop")).size(), 80);
    EXPECT_EQ(found(QStringLiteral("SHOP\t95")), QList<qint64>{95}) << "any case; a tab parts words too";
    EXPECT_EQ(found(QStringLiteral("2026-01-")).size(), 80) << "the date is searched too";
}
