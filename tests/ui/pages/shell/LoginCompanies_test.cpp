/*
 * Drives the part of the login page that finds a company: loading and filtering the list,
 * switching between the local and the cloud server, falling back to what the device has saved, and
 * following the network links, along with the language and close buttons. Opening the page starts
 * the first load, so each test sets the address, saved sign-in, queue and scripted answers
 * beforehand. The number of Mobile/Stores requests then tells whether an action really loaded the
 * list again, and the missing login.busy tells that the load is over.
 */
#include "LoginScreen.h"

#include "core/AppVersion.h"
#include "core/L.h"
#include "data/PendingOp.h"
#include "data/Settings.h"
#include "net/Api.h"
#include "session/UpdateService.h"
#include "sync/ConnectivitySource.h"
#include "sync/SyncService.h"
#include "ui/IcText.h"
#include "ui/ModeButton.h"
#include "ui_kit/TextBlock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::runTask;

namespace {

// A source that never reports a change, for the test that only counts how often a source is made.
class StillLinks : public ConnectivitySource {
public:
    void start() override {}
};

class LoginCompanies : public test_support::LoginScreen {
protected:
    // Operations waiting on the device for another user of another company.
    static void queueOthers(int count)
    {
        for (int i = 0; i < count; ++i) {
            PendingOp op;
            op.scope = "north:rep9";
            op.kind = "invoice";
            op.tp = 22;
            op.payloadJson = "{}";
            test_support::runTask(LocalStore::enqueue(op));
        }
    }

    // True only when the stored mode and the button on the page agree. Without the button the
    // answer is false, so the tests open the connection card before they ask.
    bool modeIsLocal() const
    {
        auto *local = find<ModeButton>("login.local");
        return Api::isLocalMode() && local && local->isSelected();
    }
};

// A company server of its own for the cloud mode, with one company.
class CloudServer {
public:
    // Made before the page opens, so that the cloud button already leads to this server. Its one
    // company is not in the local list, which makes it easy to see whose list was applied.
    CloudServer() : server(QJsonArray{QJsonObject{{"Slug", "cloudco"}, {"Name", "Cloud Co"}, {"Users", QJsonArray{}}}})
    {
        server.start();
        Api::setCloudUrlForTest(server.baseUrl());
    }
    ~CloudServer() { server.stop(); }

    fake::Server server;
};

}

TEST_F(LoginCompanies, LoadsTheCompaniesThenFiltersAndChoosesOne)
{
    openLoaded();
    EXPECT_EQ(badge(), "Online");
    EXPECT_EQ(alert(), "");
    EXPECT_TRUE(find<TextBlock>("login.ver")->text().startsWith("Ver:" + UpdateService::visible(AppVersion::version())));
    EXPECT_EQ(storeShown(), "Choose subscriber");

    type("login.storeSearch", QString::fromUtf8("الشمال"));
    EXPECT_EQ(storeShown(), northName) << "the one company shown is chosen";
    retype("login.storeSearch", QString::fromUtf8("الواحة"));
    EXPECT_EQ(storeShown(), demoName) << "the choice went with its company; the one shown now is chosen";
    // The chooser below is to offer both companies, so the filter is emptied first.
    retype("login.storeSearch", "");

    ASSERT_TRUE(click("login.store"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().title, "Choose subscriber");
    EXPECT_EQ(dialogs().asked().last().options, QStringList({demoName, northName}));
    answer(northName);
    EXPECT_TRUE(waitUntil([&] { return storeShown() == northName; }));
    EXPECT_TRUE(find("login.conn")->findChild<IcText *>()->source().endsWith("  ·  " + northName))
        << "the connection card's title names the company chosen";
    // Filtering and choosing work on the list already loaded; only the opening asked the server.
    EXPECT_EQ(countOf("Mobile/Stores"), 1);

    ASSERT_TRUE(click("login.repair"));
    ASSERT_TRUE(waitUntil([&] { return test_support::openDialog<DataRepairDialog>() != nullptr; }));
    auto *cause = test_support::openDialog<DataRepairDialog>()->findChild<QWidget *>("repair.cause");
    // The cause may be missing or merely hidden; either passes.
    EXPECT_FALSE(cause && cause->isVisible()) << "the repair button opens the repair without a cause";
    ASSERT_TRUE(click("repair.close"));
}

TEST_F(LoginCompanies, TheSavedCompanyIsChosenAgainByEveryLoadWhateverTheLetterCase)
{
    // Saved in capitals although the server knows the company as demo, so an exact comparison
    // would not find it.
    saveCred("admin", "1234", "DEMO");
    openLoaded();
    EXPECT_EQ(storeShown(), demoName);
    EXPECT_EQ(fieldText("login.user"), "admin") << "the saved user name fills the empty field";

    // Leaves both a different choice and a filter that hides the saved company, so the reload has
    // two things to undo.
    type("login.storeSearch", QString::fromUtf8("الشمال"));
    ASSERT_EQ(storeShown(), northName);
    ASSERT_TRUE(click("login.reload"));
    // The second request alone is not enough: until login.busy is gone, its answer may not have
    // been applied yet.
    EXPECT_TRUE(waitUntil([&] { return countOf("Mobile/Stores") == 2 && !find("login.busy"); }));
    EXPECT_EQ(storeShown(), demoName);
    EXPECT_EQ(fieldText("login.storeSearch"), "") << "the search that hid the saved company is cleared";
}

TEST_F(LoginCompanies, APresetCompanyIsChosenOnADeviceThatNeverSignedInButTheSavedOneWins)
{
    Settings::put("PresetStore", "NORTH");
    openLoaded();
    EXPECT_EQ(storeShown(), northName);

    // The preset is still NORTH, so the second opening has both and must prefer the saved company.
    saveCred("admin", "1234", "demo");
    openLoaded();
    EXPECT_EQ(storeShown(), demoName);
}

TEST_F(LoginCompanies, AFailedLoadWithoutASavedSignInSaysWhy)
{
    // Set before the page opens. The answer held back for 5000 ms then runs into a timeout after
    // 300 ms, which keeps the test short.
    LoginPage::limits.storesFirst = 300ms;
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
    };
    const Case cases[] = {
        {"a server that never answers", [&] { server.script("Mobile/Stores", fake::Answer::delayed(5000)); },
         "Connection timed out — make sure the OrvaneWeb (IIS) server is running and the address in "
         "⚙ Connection settings is correct, then retry with ⟳"},
        {"a refused connection", [&] { Api::setLocalUrl(refusedUrl()); },
         "Server unreachable — make sure IIS is running, both devices are on the same network, and check the address "
         "in ⚙ Connection settings"},
        {"an error status", [&] { server.script("Mobile/Stores", fake::Answer::withStatus(500)); },
         "Could not connect to the server: The server answered with an error (500)."},
    };
    const QString address = Api::localUrl();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The refused case leaves a dead address behind, so every case starts again from the
        // working one.
        Api::setLocalUrl(address);
        c.arrange();
        openLogin();
        EXPECT_TRUE(waitAlert(c.message)) << alert().toStdString();
        EXPECT_EQ(badge(), "Offline");
        EXPECT_EQ(storeShown(), "Choose subscriber");
        EXPECT_EQ(dialogs().asked().size(), 0) << "a failed load never asks";
        // An answer scripted for one case must not be served to the next.
        server.clearScripts();
    }
}

TEST_F(LoginCompanies, WithTheServerDownTheSavedCompanyIsOffered)
{
    saveCred("rep1", "1111");
    Api::setLocalUrl(refusedUrl());
    openLogin();
    EXPECT_TRUE(waitAlert("Server unavailable — enter your password and press Sign in to work offline; transactions "
                          "sync automatically when it returns"));
    EXPECT_EQ(badge(), "Offline");
    // No list arrived, so the name can only come from what the device has stored.
    EXPECT_EQ(storeShown(), demoName);
    EXPECT_NE(find("login.offline"), nullptr) << "the offline sign-in is offered";
    EXPECT_EQ(fieldText("login.user"), "rep1");
}

TEST_F(LoginCompanies, ModeAndAddressChangesWaitForTheUnsentOperationsOfEveryUser)
{
    CloudServer cloud;
    // Queued for a user who is not signing in here, so the 5 in the message shows that the whole
    // queue is counted and not just one user's part.
    queueOthers(5);
    openLoaded();
    openConn();
    const QString blocked = "Cannot change the server now: 5 pending transactions have not been synced to the current "
                            "server — sign in and sync them first (or delete them from the pending screen), then switch";

    ASSERT_TRUE(click("login.cloud"));
    EXPECT_TRUE(waitAlert(blocked)) << alert().toStdString();
    EXPECT_TRUE(modeIsLocal());
    // The switch was stopped before anything was sent to the cloud.
    EXPECT_EQ(cloud.server.countOf("Mobile/Stores"), 0);

    const QString stored = Api::localUrl();
    retype("login.url", "http://192.168.7.7:8080");
    ASSERT_TRUE(click("login.saveUrl"));
    // Saving is refused only after the queue has been looked at, so the field is waited for and
    // not read at once.
    EXPECT_TRUE(waitUntil([&] { return fieldText("login.url") == stored; }))
        << "the field goes back to the address in use: " << fieldText("login.url").toStdString() << " / " << stored.toStdString();
    EXPECT_EQ(alert(), blocked);
    EXPECT_EQ(Api::localUrl(), stored);

    // Capitals and a closing slash make the text different but not the server, so five waiting
    // operations are no obstacle.
    retype("login.url", stored.toUpper() + "/");
    ASSERT_TRUE(click("login.saveUrl"));
    // Two requests are the opening load and this reconnect, which also shows that the refused
    // address did not load the list.
    EXPECT_TRUE(waitUntil([&] { return countOf("Mobile/Stores") == 2 && !find("login.busy"); }))
        << "the same address in other letters reconnects without asking the queue";
    EXPECT_EQ(alert(), "");
}

TEST_F(LoginCompanies, AQueueThatCannotBeReadRefusesTheSwitchAndOffersTheRepair)
{
    CloudServer cloud;
    openLoaded();
    openConn();
    // Damaged only after the list has loaded, so that the switch is the first to meet the
    // unreadable queue.
    damageDatabase();
    ASSERT_TRUE(click("login.cloud"));
    ASSERT_TRUE(waitRepairWithCause());
    EXPECT_EQ(alert(), "This device's data could not be read.");
    ASSERT_TRUE(click("repair.close"));
    // A queue that cannot be read counts as one that may hold something, so the mode stays as it
    // was.
    EXPECT_TRUE(modeIsLocal());
    EXPECT_EQ(cloud.server.countOf("Mobile/Stores"), 0);
}

TEST_F(LoginCompanies, OfTwoQuickModeSwitchesOnlyTheSecondListApplies)
{
    CloudServer cloud;
    // Long enough for the cloud's list to arrive after the user has gone back to the local server.
    cloud.server.script("Mobile/Stores", fake::Answer::delayed(1500));
    openLoaded();
    openConn();
    ASSERT_TRUE(click("login.cloud"));
    // The cloud must have received the request before the mode goes back, or there would be no
    // late answer to ignore.
    ASSERT_TRUE(waitUntil([&] { return cloud.server.countOf("Mobile/Stores") == 1; }));
    ASSERT_TRUE(click("login.local"));
    // The three are the opening load, the cloud's and the one after the return to local. All must
    // have ended, since the late list could otherwise still replace the right one after the
    // checks.
    ASSERT_TRUE(waitUntil([&] { return finished("Mobile/Stores") == 3; }, 15s)) << "the cloud's late answer came";
    QCoreApplication::processEvents();

    EXPECT_TRUE(modeIsLocal());
    EXPECT_EQ(find("login.busy"), nullptr);
    EXPECT_EQ(badge(), "Online");
    ASSERT_TRUE(click("login.store"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    // These are the local companies; Cloud Co here would mean that the late answer had won.
    EXPECT_EQ(dialogs().asked().last().options, QStringList({demoName, northName}));
    answer();
}

TEST_F(LoginCompanies, LocalModeWithoutAnAddressAsksForOneAndTakesTheFirstEvenWithOperationsWaiting)
{
    const QString address = Api::localUrl();
    Api::setLocalUrl("");
    // Operations in the queue block a change from one address to another, but must not block the
    // first address, as none is in use yet.
    queueOthers(2);
    openLogin();
    EXPECT_TRUE(waitAlert("Enter the local server address, then press Save address & connect"));
    EXPECT_NE(find("login.url"), nullptr) << "the connection card is open at its address";
    EXPECT_EQ(countOf("Mobile/Stores"), 0);

    // Typed without the scheme, which saving has to put back for the stored address to match.
    type("login.url", address.mid(QStringLiteral("http://").size()));
    ASSERT_TRUE(click("login.saveUrl"));
    EXPECT_TRUE(waitUntil([&] { return countOf("Mobile/Stores") == 1 && !find("login.busy"); }));
    EXPECT_EQ(Api::localUrl(), address) << "stored cleaned, with the plain web scheme in front";
    EXPECT_EQ(badge(), "Online");
}

TEST_F(LoginCompanies, LinkChangesReloadTheListOrMarkTheNetworkOffline)
{
    openLoaded();
    linksChanged({"none"});
    EXPECT_EQ(badge(), "Offline");
    linksChanged({"wifi"});
    // The return of a link brings a load of its own, the second after the one at opening.
    EXPECT_TRUE(waitUntil([&] { return countOf("Mobile/Stores") == 2 && badge() == "Online"; }));
    linksChanged({"wifi"});
    // Gives a reload that the repeated report might have queued the chance to run before the count
    // is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(countOf("Mobile/Stores"), 2) << "the same links again are no change";
}

TEST_F(LoginCompanies, TheLinksAreFollowedOnlyOnceThePageHasPaintedOnScreen)
{
    int followed = 0;
    // Installed before the page is made, so that the first source it asks for is already counted.
    SyncService::connectivitySource = [&] {
        ++followed;
        return std::make_unique<StillLinks>();
    };
    // Built directly and not through openLogin, because the page must exist for a while without
    // being shown.
    const auto page = std::make_unique<LoginPage>();
    // This wait is meant to run out: for the whole 300 ms no source may be asked for.
    EXPECT_FALSE(waitUntil([&] { return followed > 0; }, 300ms)) << "not while it is off screen";
    page->resize(480, 800);
    page->show();
    EXPECT_TRUE(waitUntil([&] { return followed == 1; }));
}

TEST_F(LoginCompanies, LanguageChoiceTurnsThePageAndCloseEndsTheLoopOnceAsked)
{
    openLoaded();
    ASSERT_TRUE(click("login.lang"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().title, "Language");
    EXPECT_EQ(dialogs().asked().last().options, QStringList({QString::fromUtf8("العربية"), "English", QString::fromUtf8("Français")}));
    answer(QString::fromUtf8("العربية"));
    ASSERT_TRUE(waitUntil([&] { return L::lang() == "ar"; }));
    EXPECT_EQ(top()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(find<KitButton>("login.btn")->text(), QString::fromUtf8("دخول"));
    EXPECT_EQ(find<KitButton>("login.lang")->text(), QString::fromUtf8("🌐 العربية"));

    int changes = 0;
    // The connection ends with this object, which is destroyed before changes, so the lambda
    // cannot write to a counter that is gone.
    QObject listening;
    QObject::connect(L::changed(), &LangNotifier::changed, &listening, [&] { ++changes; });
    ASSERT_TRUE(click("login.lang"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(QString::fromUtf8("العربية"));
    // A change signal would have to come through by now for the count of zero to mean something.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0) << "the language in use changes nothing";

    ASSERT_TRUE(click("login.close"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().body, QString::fromUtf8("هل تريد إغلاق التطبيق؟"));
    answer(false);
    QCoreApplication::processEvents();
    // Answering no leaves the application running, and the button can be pressed again.
    EXPECT_TRUE(quitCodes.empty());
    ASSERT_TRUE(click("login.close"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return !quitCodes.empty(); }));
    // One entry with code 0: the loop was asked to end once, and as a normal exit.
    EXPECT_EQ(quitCodes, std::vector<int>({0}));
    // Read from the copy of the preferences taken at the quit, not from the settings in memory,
    // where the language would be found even if it had never been written.
    const QJsonObject stored = QJsonDocument::fromJson(preferencesAtQuit).object().value("values").toObject();
    EXPECT_EQ(stored.value("AppLang").toObject().value("value").toString(), "ar")
        << "the settings are on disk before the loop ends";
}

TEST_F(LoginCompanies, PicturesOnlineAndWithTheServerDownInArabicAndEnglish)
{
    const QString address = Api::localUrl();
    for (const char *lang : {"ar", "en"}) {
        SCOPED_TRACE(lang);
        useLang(lang);
        // The second half of each round points to a dead address, so the next language needs the
        // working one back.
        Api::setLocalUrl(address);
        openLoaded();
        chooseStore(demoName);
        type("login.user", "admin");
        type("login.pass", "1234");
        // A picture taken during an animation would differ from run to run.
        ASSERT_TRUE(waitAnimationsDone());
        savePicture("shell", "login");

        // With a sign-in saved, the page that finds the server down has a company and a user name
        // to show.
        saveCred("admin", "1234");
        Api::setLocalUrl(refusedUrl());
        openLogin();
        ASSERT_TRUE(waitUntil([&] { return !alert().isEmpty() && !find("login.busy"); }));
        openConn();
        ASSERT_TRUE(waitAnimationsDone());
        savePicture("shell", "login-down");
        // Removes the saved sign-in, so that the next language also begins on a device without
        // one.
        QFile::remove(Creds::filePath());
    }
}
