/*
 * Tests how a palette and a display mode are kept for each user and for the device across sign-ins
 * and restarts. Choices go in through ThemeChoice and OrvaneMode, and the outcome is read back
 * from QelTheme, L and the keys in PrefStore. These are all process-wide state, so restart()
 * clears the memory side while the stored keys stay. A user's look needs the sign-in first and
 * loadUser after it, because the user keys carry the scope, as in "demo:ali".
 */
#include "core/L.h"
#include "core/PrefStore.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/OrvaneMode.h"
#include "ui/ThemeChoice.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using test_support::runTask;

namespace {

class LookPrefs : public ::testing::Test {
protected:
    static void signInAs(const QString &user)
    {
        AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true})")), "demo", user, false);
    }

    // As the start sequence does on a new run of the program: the stored
    // preferences stay, everything in memory starts again.
    static void restart()
    {
        // The resets come before the two loads, since a reset after a load would wipe what was
        // just read. Signing out before the loads means that the device's look is read with no
        // user present, as on the login page.
        PrefStore::resetForTest();
        ThemeChoice::resetForTest();
        OrvaneMode::resetForTest();
        QelTheme::resetForTest();
        L::setOrvaneMode(false);
        AppSession::signOut();
        runTask(ThemeChoice::loadDevice());
        runTask(OrvaneMode::loadDevice());
    }

    // Gives a copy, so the result does not depend on the store's pointer; a missing key gives
    // nullopt and simply fails a comparison with an expected value.
    static std::optional<PrefValue> stored(const QString &key)
    {
        const PrefValue *value = PrefStore::find(key);
        return value ? std::optional<PrefValue>(*value) : std::nullopt;
    }

    test_support::TempDataDir dir;
};

}

TEST_F(LookPrefs, ANewDeviceStartsInNavyWithTheFullLayoutAndTheMainTexts)
{
    restart();
    EXPECT_EQ(QelTheme::current().id, "navy");
    EXPECT_FALSE(L::orvaneMode());
    signInAs("ali");
    runTask(ThemeChoice::loadUser());
    runTask(OrvaneMode::loadUser());
    EXPECT_EQ(QelTheme::current().id, "navy");
    EXPECT_FALSE(OrvaneMode::on());
    EXPECT_EQ(stored("qel.theme.device"), std::optional<PrefValue>(QString("navy")))
        << "a user without a palette of their own keeps the device's, which is then stored";
}

// Sara leaves sand and false, then ali leaves plum and true. Ali chose last, so the device holds
// plum and true until sara's loads put her own values in both places.
TEST_F(LookPrefs, TheDeviceShowsTheLastUsersLookUntilTheNextUserSignsIn)
{
    restart();
    signInAs("sara");
    runTask(ThemeChoice::choose(&QelPalette::sand));
    runTask(OrvaneMode::set(false));
    signInAs("ali");
    runTask(ThemeChoice::choose(&QelPalette::plum));
    runTask(OrvaneMode::set(true));
    EXPECT_TRUE(OrvaneMode::on());

    restart();
    EXPECT_EQ(QelTheme::current().id, "plum") << "the login page looks as ali left it";
    EXPECT_TRUE(L::orvaneMode()) << "and reads the shorter texts";
    // The mode of the texts and the user's own mode are separate answers: here the first is true
    // from the device and the second still false.
    EXPECT_FALSE(OrvaneMode::on()) << "no user's own value is read yet";

    signInAs("sara");
    // The spy starts after the sign-in, so it counts only what the loads emit: one notice for the
    // step from the device's true to sara's false.
    QSignalSpy modeChanged(OrvaneMode::changed(), &IntNotifier::changed);
    runTask(ThemeChoice::loadUser());
    runTask(OrvaneMode::loadUser());
    EXPECT_EQ(QelTheme::current().id, "sand");
    EXPECT_FALSE(OrvaneMode::on());
    EXPECT_FALSE(L::orvaneMode());
    EXPECT_EQ(modeChanged.size(), 1);
    EXPECT_EQ(stored("qel.theme.device"), std::optional<PrefValue>(QString("sand")));
    EXPECT_EQ(stored("qel.mode.device"), std::optional<PrefValue>(false));
    EXPECT_EQ(stored("qel.mode.u.demo:ali"), std::optional<PrefValue>(true)) << "ali's own mode is left alone";
}

// No load runs for sara, so ali's true is the last value set; on() has to notice that it belongs
// to another scope.
TEST_F(LookPrefs, AModeReadForAnotherUserNeverCounts)
{
    restart();
    signInAs("ali");
    runTask(OrvaneMode::set(true));
    signInAs("sara");
    EXPECT_FALSE(OrvaneMode::on()) << "the scope changed";
}

TEST_F(LookPrefs, AnUnknownStoredPaletteGivesNavy)
{
    // Written before restart(), whose device load is what meets the unknown id.
    PrefStore::write("qel.theme.device", QString("emerald"));
    restart();
    EXPECT_EQ(QelTheme::current().id, "navy");
    // Compares addresses: the fallback is the shared navy object itself, not an equal copy.
    EXPECT_EQ(&QelTheme::byId(QString("nothing")), &QelPalette::navy);
}

TEST_F(LookPrefs, TheQuickReadsAnswerWhetherTheUsersLookIsAlreadyInPlace)
{
    signInAs("ali");
    EXPECT_FALSE(ThemeChoice::loadUserNow()) << "before the device's look was read";
    EXPECT_FALSE(OrvaneMode::loadUserNow());
    PrefStore::write("qel.theme.u.demo:ali", QString("plum"));
    PrefStore::write("qel.mode.u.demo:ali", true);
    restart();
    signInAs("ali");
    EXPECT_FALSE(ThemeChoice::loadUserNow()) << "plum is not current yet";
    EXPECT_EQ(QelTheme::current().id, "navy") << "and the quick read does not switch";
    runTask(ThemeChoice::loadUser());
    EXPECT_TRUE(ThemeChoice::loadUserNow());
    // No loadUser has run for the mode since the restart, so the quick read itself has to bring in
    // the stored true, and it must do so silently.
    QSignalSpy modeChanged(OrvaneMode::changed(), &IntNotifier::changed);
    EXPECT_TRUE(OrvaneMode::loadUserNow());
    EXPECT_TRUE(OrvaneMode::on());
    EXPECT_EQ(modeChanged.size(), 0) << "no change notice from the quick read";
}
