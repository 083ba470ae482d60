/*
 * Runs the opening of a point-of-sale state without its page and checks what is left in the
 * state's fields. A test sets its conditions first (offline flag, scripted failure, dropped
 * sessions), takes a state from fresh(), plays _init() or _start() to the end with runTask, and
 * then reads the fields. Messages shown and returns to the login are collected in errors and
 * toLogins. Single steps such as _peekRows, _loadRate and _validCats are also called directly,
 * with no opening around them.
 */
#include "core/Clock.h"
#include "core/Fmt.h"
#include "data/Data.h"
#include "data/Settings.h"
#include "net/CatItem.h"
#include "ui/pages/sales/PosServerTest.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sales_test;
using test_support::runTask;

namespace {

class PosOpen : public PosServerTest {
protected:
    QString today() const { return Fmt::day(Clock::now()); }
};

// The id is written as a JSON string, so ids that are no numbers can be built too.
CatItem cat(const char *id) { return CatItem(Js::parse(QStringLiteral(R"({"Id":"%1","Name":"c"})").arg(id).toUtf8())); }

}

TEST_F(PosOpen, TheLabelShowsTheServersNumberOnlineAndThePublicNumberOffline)
{
    PosState &online = fresh();
    runTask(online._init());
    ASSERT_TRUE(online.book);
    EXPECT_EQ(online.taxId, 1);
    EXPECT_DOUBLE_EQ(online.taxRate, 15);
    EXPECT_FALSE(online.items.isEmpty());
    EXPECT_FALSE(online.cats.isEmpty());
    EXPECT_FALSE(online.busy);
    // Asked of the server here instead of written as a constant, so the test holds whatever number
    // the data give.
    const QString number = runTask(Data::maxNumInvoice(22, 11));
    EXPECT_EQ(online.headerSub, L::f("pos.invNo", {number, today()}) + " · tax 15%");
    EXPECT_GE(online.pubNum, 100000);
    EXPECT_LE(online.pubNum, 999999);

    // The online opening above is what lets this one find its book and tax of 15%. With no such
    // opening first, the next test ends with bookMissing and a tax of 0.
    AppSession::setOffline(true);
    PosState &offline = fresh();
    runTask(offline._init());
    const QRegularExpression label("^No\\. Pub (\\d{6}) · " + QRegularExpression::escape(today()) + " · tax 15%$");
    QString shown = offline.headerSub;
    // Removes the invisible Unicode isolates that keep mixed writing directions apart; the pattern
    // is anchored at both ends and would not match with them inside.
    shown.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
    const auto match = label.match(shown);
    ASSERT_TRUE(match.hasMatch()) << offline.headerSub.toStdString();
    EXPECT_EQ(match.captured(1).toLongLong(), offline.pubNum);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PosOpen, ABookNotCachedOfflineSaysSoAndTheOpeningGoesOn)
{
    AppSession::setOffline(true);
    PosState &s = fresh();
    runTask(s._init());
    EXPECT_TRUE(s.bookMissing);
    EXPECT_FALSE(s.book);
    EXPECT_DOUBLE_EQ(s.taxRate, 0) << "no book, no tax";
    EXPECT_TRUE(s.headerSub.endsWith(" · " + L::t("pos.needBookAccs"))) << s.headerSub.toStdString();
    EXPECT_FALSE(s.headerSub.contains("tax "));
}

TEST_F(PosOpen, ASaleOfARecentBookPaintsFromMemoryAndAReturnNever)
{
    // Fills the memory that the second state reads: that one calls _peekRows without _init, so its
    // rows cannot come from a load of its own.
    runTask(fresh()._init());
    PosState &sale = fresh();
    sale._peekRows();
    ASSERT_TRUE(sale.peeked);
    EXPECT_EQ(sale.vms.size(), sale.items.size());
    EXPECT_FALSE(sale.vms.isEmpty());

    PosState &ret = fresh(23, 13);
    ret._peekRows();
    EXPECT_FALSE(ret.peeked);
    EXPECT_TRUE(ret.vms.isEmpty());
}

TEST_F(PosOpen, AFailedOpeningIsShownOnceAndTheSerialPresetStillGetsItsOneLine)
{
    server.script("Mobile/BookDefaults", fake::Answer::withStatus(500), 5);
    PosState &s = fresh(37, 14);
    SerialPreset preset{.mid = 1003, .name = "Fridge", .price = 900, .serial = "SN-1"};
    runTask(s._start(std::nullopt, preset));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith("Error | ")) << errors.first().toStdString();
    ASSERT_EQ(s.lines.size(), 1);
    // The preset above sets no quantity; its line starts at 1.
    EXPECT_DOUBLE_EQ(s.lines.first()->qty, 1);
    EXPECT_EQ(s.lines.first()->serial, "SN-1");
    EXPECT_FALSE(s.busy);
}

TEST_F(PosOpen, ARateBookOfBase4PricesWithoutAPriceMap)
{
    const BookDefaults book(Js::parse(R"({"RateBase":4,"RatePct":10,"MainRate":3.75,"BranchId":1})"));
    const std::optional<RatePricing> pricing = runTask(PosState::_loadRate(book));
    ASSERT_TRUE(pricing);
    // Base 4 gives a pricing whose price map is empty, and the map is not even requested. Base 0
    // and no book at all give no pricing.
    EXPECT_FALSE(pricing->prices);
    EXPECT_EQ(server.countOf("Mobile/RatePrices"), 0);
    EXPECT_FALSE(runTask(PosState::_loadRate(BookDefaults(Js::parse(R"({"RateBase":0})")))));
    EXPECT_FALSE(runTask(PosState::_loadRate(std::nullopt)));
}

TEST(PosCats, OnlyCategoriesWithAPositiveWholeIdAreOffered)
{
    // Dropped: 0 and -2 are not positive, x is no number, 2.5 is not whole. Spaces around the 7 do
    // not count against it.
    const QList<CatItem> kept = PosState::_validCats({cat("5"), cat("0"), cat("x"), cat("-2"), cat(" 7 "), cat("2.5")});
    QStringList ids;
    for (const CatItem &c : kept)
        ids << c.id().trimmed();
    EXPECT_EQ(ids, QStringList({"5", "7"}));
}

TEST_F(PosOpen, ALostSessionDuringTheOpeningGoesBackToLoginWithoutAMessage)
{
    server.dropSessions();
    PosState &s = fresh();
    runTask(s._init());
    EXPECT_EQ(toLogins, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PosOpen, TheViewIsStoredOutsideTheOrvaneModeOnly)
{
    runTask(Settings::init());
    PosState &s = fresh();
    EXPECT_TRUE(s.listMode()) << "a list by default";
    s._toggleView();
    // 0 is the grid and 1 the list. The fallback passed here is 1, so reading 0 proves that the
    // toggle stored it.
    EXPECT_EQ(Settings::integer("PosViewMode", 1), 0);
    EXPECT_FALSE(fresh().listMode()) << "the next opening starts in the grid";

    PosState &orvane = fresh();
    orvane.orvane = true;
    Settings::put("PosViewMode", 1);
    EXPECT_FALSE(orvane.listMode()) << "the Orvane mode opens in the grid whatever is stored";
    orvane._toggleView();
    EXPECT_EQ(Settings::integer("PosViewMode", 1), 1);
}
