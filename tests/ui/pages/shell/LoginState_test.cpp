/*
 * Checks the login page's state object by itself, with no page and no server: the company filter,
 * the choice, and the texts of the connection title and the version line. The full list stays in
 * allStores, and bindStores derives the shown list from it and adjusts the selection, which is an
 * index into the shown list. A test therefore binds first and looks up or reads a choice
 * afterwards.
 */
#include "core/L.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/pages/shell/LoginState.h"

#include <gtest/gtest.h>

namespace {

// Two entries share a name under different slugs, which tells a choice by name from one by slug.
// "trading" occurs in two names and "north" in one, for the filter cases.
QList<StoreItem> companies()
{
    return {{"oasis", "Oasis Trading"}, {"north", "North Trading Est."}, {"east", "Eastern Supplies"},
            {"east2", "Eastern Supplies"}};
}

QStringList slugsOf(const QList<StoreItem> &stores)
{
    QStringList slugs;
    for (const StoreItem &store : stores)
        slugs << store.slug;
    return slugs;
}

}

TEST(LoginStateBinding, FiltersByNameAndKeepsOnlyAChoiceThatIsStillShown)
{
    struct Case {
        const char *name;
        const char *chosenBefore; // a slug, or empty for none
        QString search;
        QStringList shown;
        QString chosenAfter;
    };
    const Case cases[] = {
        {"no search shows every company", "", "", {"oasis", "north", "east", "east2"}, ""},
        {"one match is chosen by itself", "", "  NORTH ", {"north"}, "north"},
        {"the choice stays while shown", "north", "trading", {"oasis", "north"}, "north"},
        {"a hidden choice is dropped", "north", "eastern", {"east", "east2"}, ""},
        {"a hidden choice gives way to a single match", "oasis", "north", {"north"}, "north"},
        {"the slug is not searched", "", "east2", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoginState state;
        state.allStores = companies();
        // The empty search shows all four companies, so the earlier choice can be looked up:
        // "north" gives index 1.
        state.bindStores({});
        state.selected = state.shownIndexOf(QString::fromLatin1(c.chosenBefore));
        // This second bind is the one under test. Searching "eastern" hides "north" and leaves two
        // matches, so nothing is chosen; searching "north" hides "oasis" and chooses the single
        // match.
        state.bindStores(c.search);
        EXPECT_EQ(slugsOf(state.shownStores), c.shown);
        const auto chosen = state.selectedStore();
        EXPECT_EQ(chosen ? chosen->slug : QString(), c.chosenAfter);
    }
}

TEST(LoginStateBinding, ASlugIsFoundInAnyLetterCaseAndANameChoosesItsFirstCompany)
{
    LoginState state;
    state.allStores = companies();
    state.bindStores({});
    EXPECT_EQ(state.shownIndexOf("NORTH"), 1);
    EXPECT_TRUE(state.listHas("Oasis"));
    state.pickByName("Eastern Supplies");
    EXPECT_EQ(state.selectedStore()->slug, "east") << "two companies of one name: the first";
    state.pickByName("Nobody");
    EXPECT_EQ(state.selectedStore()->slug, "east") << "a name no longer shown changes nothing";
    // The saved company takes the place of the shown list and becomes the choice, while allStores
    // is not touched.
    state.showSavedOnly({"saved", "Saved Co"});
    EXPECT_EQ(state.selectedStore()->name, "Saved Co");
    EXPECT_EQ(state.allStores.size(), 4) << "the full list stays as the last load left it";
}

TEST(LoginStateTexts, ConnectionTitleNamesTheModeAndTheChosenCompany)
{
    // The temporary folder comes first, so anything stored along with the language lands there.
    test_support::TempDataDir dir;
    test_support::runTask(L::setLang("en"));
    LoginState state;
    EXPECT_EQ(state.connTitle(false), QString::fromUtf8("⚙ Connection settings  ·  Cloud"));
    state.showSavedOnly({"north", "North Trading Est."});
    EXPECT_EQ(state.connTitle(true), QString::fromUtf8("⚙ Connection settings  ·  Local server  ·  North Trading Est."));
    // A name of blanks counts as no name, so the separator before it goes too.
    state.showSavedOnly({"blank", "  "});
    EXPECT_EQ(state.connTitle(true), QString::fromUtf8("⚙ Connection settings  ·  Local server"));
}

TEST(LoginStateTexts, VersionLineShowsTheSystemWithoutItsVersionNumber)
{
    // The quotes and the dotted "10.0" are dropped, the build in brackets stays, and the
    // architecture and machine name follow.
    EXPECT_EQ(LoginState::systemText(R"("Windows 10 Pro" 10.0 (Build 19045))", "DESK-7"),
              QString::fromUtf8("Windows 10 Pro (Build 19045) · X64 · DESK-7"));
    EXPECT_EQ(LoginState::systemText("Debian GNU/Linux 12 (bookworm)", ""), QString::fromUtf8("Debian GNU/Linux 12 (bookworm) · X64"))
        << "a version number without a dot stays, and no machine name leaves no separator behind";
    EXPECT_EQ(LoginState::systemText("", " "), QString::fromUtf8("X64")) << "nor does a blank system name";
    EXPECT_EQ(LoginState::versionLine("1.4 (212)", "Win"), QString::fromUtf8("Ver:1.4 (212)  ·  Win"));
    EXPECT_EQ(LoginState::versionLine("1.4 (212)", ""), "Ver:1.4 (212)");
}
