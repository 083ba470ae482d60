/*
 * Checks the state behind the visit form and its log without building a page. The tests set the
 * public fields directly, then compare what the state derives from them: the refusal to save, the
 * payload, the location text, the log's date window and the map link. A fake clock supplies the
 * current time, which makes the date and time defaults exact values.
 */
#include "core/L.h"
#include "net/Json.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/pages/service/VisitsPageState.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using test_support::runTask;

// Comparing the encoded text checks the order of the keys as well as their values.
QString visitsEncoded(const JsonObjectPtr &map) { return QString::fromUtf8(Json::encode(JsonValue(map))); }

class VisitLogState : public ::testing::Test {
protected:
    // The expected texts below are English, so the language is set before a test body runs.
    void SetUp() override { runTask(L::setLang(QStringLiteral("en"))); }

    test_support::TempDataDir dir;
    // The odd 30 seconds show which values keep seconds and which drop them.
    test_support::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(16, 45, 30))};
    const Picked omar{1021, 0, QStringLiteral("1021 — Omar Stores"), std::nullopt, std::nullopt, 0};
};

}

TEST_F(VisitLogState, PayloadCarriesTheFormInTheServersOrder)
{
    VisitsPageState state(false, std::nullopt);
    EXPECT_EQ(state.saveRefusal(), "vis.needCust");
    state.customer = omar;
    // The seconds are cut, not rounded: 09:05:59 becomes 09:05.
    state.time = QTime(9, 5, 59);
    state.typeIdx = 2;
    state.note = " paid half ";
    EXPECT_EQ(state.saveRefusal(), std::nullopt);
    EXPECT_EQ(state.timeText(), "09:05");
    // The date was not set, so it comes from the fake clock. Type index 2 is sent as state 3, the
    // note keeps its outer spaces, and the empty number and location are still sent as empty
    // strings.
    EXPECT_EQ(visitsEncoded(state.payload()), R"({"aid":1021,"number":"","name":"1021 — Omar Stores",)"
                                        R"("vdate":"2026-03-14 09:05","state":3,"location":"","note":" paid half "})");
    EXPECT_TRUE(state.descr().startsWith("Visit: ")) << state.descr().toStdString();
    EXPECT_TRUE(state.descr().contains(omar.name)) << "the name in its isolate";

    // The index is held within 0 to 3 and then raised by one: -1 becomes 0 and sends 1, while 9
    // becomes 3 and sends 4.
    const struct {
        int typeIdx;
        qint64 sent;
    } clamped[] = {{-1, 1}, {0, 1}, {3, 4}, {9, 4}};
    for (const auto &c : clamped) {
        state.typeIdx = c.typeIdx;
        EXPECT_EQ(state.payload()->value(u"state").integer(), c.sent) << c.typeIdx;
    }
}

TEST_F(VisitLogState, ACustomerMadeOnTheDeviceCannotBeLoggedYet)
{
    VisitsPageState state(true, Picked{-1000012, -2000012, QStringLiteral("New"), std::nullopt, std::nullopt, 0});
    EXPECT_TRUE(state.showForm);
    EXPECT_EQ(state.saveRefusal(), "vis.needCust");
    // Zero is the boundary: an account id must be above it, not merely non-negative.
    state.customer->accountId = 0;
    EXPECT_EQ(state.saveRefusal(), "vis.needCust");
}

TEST_F(VisitLogState, AFailedCaptureKeepsAnEarlierFix)
{
    VisitsPageState state(false, std::nullopt);
    EXPECT_EQ(state.locText, "Location not captured");
    // Coordinates are rounded to six decimals: 46.6752957 becomes 46.675296.
    state.took(Geo::Fix{24.7136123, 46.6752957});
    EXPECT_EQ(state.location, "24.713612,46.675296");
    EXPECT_EQ(state.locText, "📍 24.713612,46.675296");
    // A failed attempt changes the text alone; the payload still carries the earlier fix.
    state.took(std::nullopt);
    EXPECT_EQ(state.location, "24.713612,46.675296");
    EXPECT_EQ(state.locText, "Could not get the location");
    EXPECT_EQ(state.payload()->value(u"location").text(), "24.713612,46.675296");
}

TEST_F(VisitLogState, ShowingTheFormAgainResetsTheTimeNotTheDate)
{
    VisitsPageState state(false, std::nullopt);
    // Both differ from the clock, so the checks can tell which one the toggle replaces.
    state.date = QDate(2026, 3, 1);
    state.time = QTime(8, 0);
    state.toggleForm();
    EXPECT_TRUE(state.showForm);
    EXPECT_EQ(state.date, QDate(2026, 3, 1));
    EXPECT_EQ(state.time, QTime(16, 45, 30));

    clock.advance(std::chrono::minutes(10));
    state.toggleForm();
    EXPECT_FALSE(state.showForm);
    EXPECT_EQ(state.time, QTime(16, 45, 30)) << "hiding leaves the time";

    state.customer = omar;
    state.took(Geo::Fix{1, 2});
    state.note = "x";
    state.typeIdx = 3;
    // Set directly, because toggling would already refresh the time and hide whether resetForm
    // does so.
    state.showForm = true;
    state.resetForm();
    EXPECT_EQ(state.customer, std::nullopt);
    EXPECT_EQ(state.location, "");
    EXPECT_EQ(state.locText, "Location not captured");
    EXPECT_EQ(state.note, "");
    EXPECT_EQ(state.typeIdx, 0);
    EXPECT_FALSE(state.showForm);
    // The date returns to today as well, and when() drops the seconds of 16:55:30.
    EXPECT_EQ(state.when(), QDateTime(QDate(2026, 3, 14), QTime(16, 55)));
}

TEST_F(VisitLogState, TypeNames)
{
    // A code without a name is shown as its own digits, negative ones included.
    const struct {
        qint64 code;
        const char *name;
    } cases[] = {{0, "In progress"}, {1, "Visit"}, {2, "Sale"}, {3, "Collection"}, {4, "Order"}, {7, "7"}, {-2, "-2"}};
    for (const auto &c : cases)
        EXPECT_EQ(VisitsPageState::typeName(c.code), c.name) << c.code;
}

TEST_F(VisitLogState, TheLogCoversThirtyDaysEndingToday)
{
    // The start lies 30 days before the end: 14 days back from 14 March is 28 February, and 16
    // more is the 12th.
    const auto [from, to] = VisitsPageState::logWindow(QDateTime(QDate(2026, 3, 14), QTime(0, 10)));
    EXPECT_EQ(from, "2026-02-12");
    EXPECT_EQ(to, "2026-03-14");
}

TEST(VisitMapLink, EveryCharacterOfTheLocationStaysInsideTheOneParameter)
{
    // Characters such as &, # and = would otherwise end the value or start another part of the
    // link. A literal %41 has to become %2541, or it would be read back as "A".
    const struct {
        const char *location;
        const char *link;
    } cases[] = {
        {"24.713612,46.675296", "https://maps.google.com/?q=24.713612%2C46.675296"},
        {"-33.8688,151.2093", "https://maps.google.com/?q=-33.8688%2C151.2093"},
        {"0,0", "https://maps.google.com/?q=0%2C0"},
        {" 24.7 , 46.6 ", "https://maps.google.com/?q=%2024.7%20%2C%2046.6%20"},
        {"24.7,46.6&q=evil#frag", "https://maps.google.com/?q=24.7%2C46.6%26q%3Devil%23frag"},
        {"1+2/3?x=%41", "https://maps.google.com/?q=1%2B2%2F3%3Fx%3D%2541"},
        {"٢٤٫٧,٤٦٫٦", "https://maps.google.com/?q=%D9%A2%D9%A4%D9%AB%D9%A7%2C%D9%A4%D9%A6%D9%AB%D9%A6"},
        {"javascript:alert(1)", "https://maps.google.com/?q=javascript%3Aalert%281%29"},
        {"", "https://maps.google.com/?q="},
    };
    for (const auto &c : cases) {
        const QUrl link = VisitsPageState::mapLink(QString::fromUtf8(c.location));
        EXPECT_TRUE(link.isValid()) << c.location;
        EXPECT_EQ(link.host(), "maps.google.com") << c.location;
        EXPECT_EQ(link.toString(QUrl::FullyEncoded), c.link) << c.location;
        // Decoding the parameter must give back the exact input, spaces and Arabic digits
        // included.
        EXPECT_EQ(QUrlQuery(link).queryItemValue("q", QUrl::FullyDecoded), QString::fromUtf8(c.location)) << c.location;
        EXPECT_EQ(QUrlQuery(link).queryItems().size(), 1) << c.location;
    }
}
