/*
 * Tests how Geo turns a position into text and how it obtains one. A FakePlatform handed to Geo
 * before each test decides whether services are on, what access is granted and which position
 * source is made, and it counts the requests so that tests can prove what was not asked. The
 * sources cover a recorded NMEA track, one that stays silent and one that fails, so success, time
 * limit and error are all reached without real hardware.
 */
#include "native/Geo.h"
#include "native/GeoPlatform.h"
#include "support/Fixtures.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::runTask;
using test_support::TempDataDir;
using Access = GeoPlatform::Access;

namespace {

QString nmeaFile() { return test_support::fixture(QStringLiteral("native"), QStringLiteral("riyadh.nmea")); }

// A source that takes every request and never answers, not even with a time-out.
class SilentSource : public QGeoPositionInfoSource {
public:
    explicit SilentSource(QObject *parent, bool failOnRequest = false)
        : QGeoPositionInfoSource(parent), failOnRequest_(failOnRequest)
    {
    }
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return failOnRequest_ ? AccessError : NoError; }
    void startUpdates() override {}
    void stopUpdates() override { ++stops; }
    // The error is emitted before this call returns, so a caller has to connect to the signal
    // before it requests an update.
    void requestUpdate(int timeout) override
    {
        requestedTimeout = timeout;
        if (failOnRequest_)
            emit errorOccurred(AccessError);
    }
    // Stays at -1 until an update is requested.
    int requestedTimeout = -1;
    int stops = 0;

private:
    bool failOnRequest_;
};

enum class SourceKind { nmea, silent, failing, none };

class FakePlatform : public GeoPlatform {
public:
    bool enabled = true;
    Access current = Access::granted;
    // What requestAccess() returns. It does not change current, so a later call to access() still
    // gives the old state.
    Access answer = Access::granted;
    SourceKind kind = SourceKind::nmea;
    int accessRequests = 0;
    int sourcesMade = 0;
    // Turns null by itself when the source is destroyed, which lets a test see that it was
    // released.
    QPointer<SilentSource> lastSilent;

    bool servicesEnabled() override { return enabled; }
    Access access() override { return current; }
    QCoro::Task<Access> requestAccess() override
    {
        ++accessRequests;
        co_return answer;
    }
    QGeoPositionInfoSource *createSource(QObject *parent) override
    {
        ++sourcesMade;
        switch (kind) {
        case SourceKind::nmea: {
            auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
            // The file is a child of the source, so it stays open while the source reads and is
            // deleted with it.
            auto *file = new QFile(nmeaFile(), source);
            file->open(QIODevice::ReadOnly);
            source->setDevice(file);
            return source;
        }
        case SourceKind::silent:
        case SourceKind::failing:
            lastSilent = new SilentSource(parent, kind == SourceKind::failing);
            return lastSilent;
        case SourceKind::none:
            break;
        }
        // Reached for SourceKind::none: a platform without any position source.
        return nullptr;
    }
};

class GeoTest : public ::testing::Test {
protected:
    // The test keeps its own reference to the platform, so it can change the answers and read the
    // counters after Geo has it.
    void SetUp() override { Geo::usePlatformForTest(platform); }
    std::optional<Geo::Fix> locate(std::chrono::milliseconds limit = 15s)
    {
        // The outer bound of 10s is shorter than the default limit of 15s, so a search that ends
        // only at its limit does not pass unnoticed.
        return runTask(Geo::locate(limit), 10s);
    }

    TempDataDir dir;
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
};

}

TEST(GeoText, SixDecimalsTrimmedAndNoNegativeZero)
{
    // Values are rounded to six decimals and trailing zeros are cut: 24.7136123 gives 24.713612
    // and 46.0 gives 46. A tiny negative such as -0.0000001 rounds to zero and must lose its sign,
    // while -0.0000006 rounds to -0.000001 and keeps it.
    const struct {
        double latitude, longitude;
        const char *expected;
    } cases[] = {
        {24.5, 46.0, "24.5,46"},
        {24.7136123, 46.6752957, "24.713612,46.675296"},
        {-0.0000001, 0.0000004, "0,0"},
        {-0.0, 0.0, "0,0"},
        {-33.8688, 151.2093, "-33.8688,151.2093"},
        {0.0000006, -0.0000006, "0.000001,-0.000001"},
        {0.0000005, 12.3456785, "0,12.345678"}, // rounded on the exact binary values, just below the halves
        {90, -180, "90,-180"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Geo::text({c.latitude, c.longitude}).toStdString(), c.expected);
}

TEST_F(GeoTest, FixFromTheNmeaFile)
{
    EXPECT_TRUE(runTask(Geo::permission()));
    EXPECT_EQ(platform->accessRequests, 0) << "permission() asks nothing";

    const auto fix = locate();
    ASSERT_TRUE(fix.has_value());
    // The tolerance is finer than the six decimals of the text, so this checks the position before
    // any rounding.
    EXPECT_NEAR(fix->latitude, 24.7136123, 1e-7);
    EXPECT_NEAR(fix->longitude, 46.6752957, 1e-7);
    EXPECT_EQ(Geo::text(*fix), "24.713612,46.675296");
}

TEST_F(GeoTest, SourceThatNeverAnswersEndsAtTheLimit)
{
    platform->kind = SourceKind::silent;
    EXPECT_EQ(locate(50ms), std::nullopt);
    EXPECT_EQ(platform->sourcesMade, 1);
    // The source's parent must not keep it alive once locate() has returned, or each search would
    // leave one behind.
    EXPECT_TRUE(platform->lastSilent.isNull()) << "the source is released after the fix";
}

TEST_F(GeoTest, SourceErrorEndsAtOnce)
{
    platform->kind = SourceKind::failing;
    // Far longer than the test's own bound: only the error can end it in time.
    EXPECT_EQ(locate(std::chrono::hours(1)), std::nullopt);
}

TEST_F(GeoTest, ServicesOffOrNoSourceGiveNothingWithoutAsking)
{
    platform->enabled = false;
    // With access denied a request would normally follow, so a count of 0 shows that the services
    // are checked first.
    platform->current = Access::denied;
    EXPECT_EQ(locate(), std::nullopt);
    EXPECT_EQ(platform->accessRequests, 0);
    EXPECT_EQ(platform->sourcesMade, 0);

    platform->enabled = true;
    platform->current = Access::granted;
    // Services and access are fine now, so the missing source alone has to lead to an empty
    // result.
    platform->kind = SourceKind::none;
    EXPECT_EQ(locate(), std::nullopt);
}

TEST_F(GeoTest, DeniedIsAskedEveryTimeDeniedForeverNever)
{
    // Each case calls locate() twice, so 2 requests mean one per call. Plain denied is asked again
    // each time, even after the answer deniedForever, because the fake's current state stays
    // denied. With deniedForever as the current state nothing is asked, although the answer would
    // be granted.
    const struct {
        Access current;
        Access answer;
        int requestsAfterTwo;
        bool fixed;
    } cases[] = {
        {Access::denied, Access::denied, 2, false},
        {Access::denied, Access::deniedForever, 2, false},
        {Access::denied, Access::granted, 2, true},
        {Access::deniedForever, Access::granted, 0, false},
        {Access::granted, Access::denied, 0, true},
    };
    for (const auto &c : cases) {
        platform->current = c.current;
        platform->answer = c.answer;
        // One platform serves all cases, so the count has to start again from zero.
        platform->accessRequests = 0;
        const bool first = locate().has_value();
        const bool second = locate().has_value();
        EXPECT_EQ(platform->accessRequests, c.requestsAfterTwo) << int(c.current) << "/" << int(c.answer);
        EXPECT_EQ(first, c.fixed);
        EXPECT_EQ(second, c.fixed);
    }
}
