/*
 * Checks the typed reads and writes of Settings, the values it refuses, and what is kept across a
 * reopen. The synchronous calls work only after Settings::init() has run, so the fixture awaits it
 * before each test, while the asynchronous ones obtain the store themselves. Some tests write
 * through PrefStore or reset the services to reach states that Settings alone would not produce.
 */
#include "core/AppPaths.h"
#include "core/Errors.h"
#include "core/PrefStore.h"
#include "data/Settings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(Settings::init()); }
    TempDataDir dir;
};

TEST_F(SettingsTest, MissingKeysGiveDefaults)
{
    EXPECT_EQ(Settings::str("none"), "");
    EXPECT_EQ(Settings::str("none", "d"), "d");
    // This form tells a missing key from a stored empty text, which str cannot do without a
    // special default.
    EXPECT_FALSE(Settings::strN("none").has_value());
    EXPECT_FALSE(Settings::flag("none"));
    EXPECT_TRUE(Settings::flag("none", true));
    EXPECT_EQ(Settings::integer("none"), 0);
    EXPECT_EQ(Settings::integer("none", 42), 42);
    EXPECT_FALSE(Settings::contains("none"));
}

TEST_F(SettingsTest, KindsStayApartAndWritingAnotherKindReplaces)
{
    Settings::put("k", "text");
    EXPECT_EQ(Settings::str("k"), "text");
    // A default stands in only for a missing key; a value of another kind throws.
    EXPECT_THROW(Settings::flag("k"), TypeError);
    Settings::put("k", true);
    EXPECT_TRUE(Settings::flag("k"));
    EXPECT_THROW(Settings::str("k"), TypeError);
    EXPECT_THROW(Settings::strN("k"), TypeError);
    // This is 2^53 + 1, which a double cannot hold: a detour through one would return
    // 9007199254740992.
    Settings::put("k", qint64(9007199254740993));
    EXPECT_EQ(Settings::integer("k"), 9007199254740993);
    EXPECT_THROW(Settings::flag("k"), TypeError);
}

TEST_F(SettingsTest, IntegerConvertsEveryKind)
{
    // Reals are cut toward zero, so -7.9 gives -7, and spaces around a number in text are ignored.
    // Text that is not wholly a number, flags, lists, NaN and reals beyond the 64-bit range give
    // the fallback, 99.
    struct Case {
        PrefValue stored;
        qint64 expected;
    } cases[] = {
        {qint64(-12), -12},  {7.9, 7},           {-7.9, -7},        {QString("12"), 12},
        {QString(" -3 "), -3}, {QString("12a"), 99}, {QString(""), 99}, {true, 99},
        {QStringList{"1"}, 99}, {1e300, 99},      {std::numeric_limits<double>::quiet_NaN(), 99},
    };
    for (const auto &c : cases) {
        // Written through PrefStore because Settings::put refuses reals.
        PrefStore::write("n", c.stored);
        EXPECT_EQ(Settings::integer("n", 99), c.expected) << c.stored.index();
    }
}

TEST_F(SettingsTest, UnsupportedKindIsRefusedAndLeavesTheValue)
{
    Settings::put("k", 5);
    try {
        Settings::put("k", 2.5);
        FAIL() << "a real was accepted";
    } catch (const ArgumentError &e) {
        EXPECT_STREQ(e.what(), "unsupported setting type for k: double");
    }
    // The refusal must come before anything is stored, so the earlier 5 is still there.
    EXPECT_EQ(Settings::integer("k"), 5);
    // The asynchronous call refuses too, and its exception comes out through runTask.
    EXPECT_THROW(runTask(Settings::set("k", QVariant(QStringList{"x"}))), ArgumentError);
    EXPECT_EQ(Settings::integer("k"), 5);
}

TEST_F(SettingsTest, SetWithoutValueRemoves)
{
    runTask(Settings::set("k", QVariant("v")));
    EXPECT_EQ(runTask(Settings::getString("k")), std::optional<QString>("v"));
    // An empty optional means removal, so the key is gone afterwards and not stored with an empty
    // value.
    runTask(Settings::set("k", std::nullopt));
    EXPECT_FALSE(Settings::contains("k"));
    Settings::put("j", 1);
    runTask(Settings::removeKey("j"));
    EXPECT_FALSE(Settings::contains("j"));
}

TEST_F(SettingsTest, ValuesSurviveAReopen)
{
    Settings::put("text", "نص عربي");
    Settings::put("flag", true);
    Settings::put("big", std::numeric_limits<qint64>::min());
    // Drops the loaded store but keeps the folder, so the values read after the next init must
    // come from disk.
    TempDataDir::resetServices();
    EXPECT_THROW(Settings::str("text"), StateError);
    runTask(Settings::init());
    EXPECT_EQ(Settings::str("text"), "نص عربي");
    EXPECT_TRUE(Settings::flag("flag"));
    EXPECT_EQ(Settings::integer("big"), std::numeric_limits<qint64>::min());
}

TEST_F(SettingsTest, PreferencesFileIsOwnerOnly)
{
    Settings::put("k", "v");
    const auto perms = QFileInfo(PrefStore::filePath()).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

// Uses no fixture, because SettingsTest would already have called init.
TEST(SettingsBeforeInit, SynchronousCallsRefuse)
{
    TempDataDir dir;
    try {
        Settings::str("k");
        FAIL();
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "Settings.init() first");
    }
    EXPECT_THROW(Settings::put("k", 1), StateError);
    // The asynchronous calls obtain the store themselves.
    runTask(Settings::set("k", QVariant("v")));
    EXPECT_EQ(runTask(Settings::getString("k")), std::optional<QString>("v"));
}
