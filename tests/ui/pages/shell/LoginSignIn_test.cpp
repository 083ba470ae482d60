/*
 * Signs in through the page's own controls against the fake server and checks what is left behind:
 * the session, the saved credentials and the snapshot kept under company slug and user name, as in
 * "demo:rep1". The tests share the fixture's server, page root and local store. Those that need
 * earlier data either sign in online first or write credentials and snapshot directly before the
 * page opens. Server scripts are set before the button is pressed, because the tap sends the
 * request.
 */
#include "LoginScreen.h"

#include "core/L.h"
#include "net/Api.h"
#include "support/Services.h"
#include "support/SmallDisk.h"
#include "ui/grid_ui.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::runTask;

namespace {

class LoginSignIn : public test_support::LoginScreen {
protected:
    // A further user of the demo company.
    void addUser(const QString &name, const QString &password, bool support)
    {
        QJsonObject *company = server.companyOf("demo");
        // QJsonObject::value hands out copies, so the grown array has to be put back into the
        // company object at the end; otherwise the server would still know just the old users.
        QJsonArray users = company->value("Users").toArray();
        // The new user starts as a copy of the first one, so whatever is not overwritten below,
        // such as rights, stays that user's.
        QJsonObject user = users.at(0).toObject();
        user["UserName"] = name;
        user["Password"] = password;
        user["Name"] = name;
        user["IsSupport"] = support;
        users.append(user);
        (*company)["Users"] = users;
    }

    // Builds a saved sign-in reply. The two-argument arg fills %1 and %2 together and the next one
    // fills %3, so ("Online only", 1) gives ok true, that name and WorkMode 1.
    static QByteArray snapshotJson(const char *name, int workMode, bool ok = true)
    {
        return QStringLiteral(R"({"ok":%1,"User":{"Name":"%2","WorkMode":%3},"Perms":{"IsMain":true}})")
            .arg(ok ? "true" : "false", name)
            .arg(workMode)
            .toUtf8();
    }

    static QString nameIn(const JsonObjectPtr &snapshot) { return Js(snapshot).o(u"User").s(u"Name"); }
};

}

TEST_F(LoginSignIn, OnlineSignInSavesTheSignInAndTheSnapshotAndOpensHomeOnce)
{
    openLoaded();
    // The blanks around the user name, and later around the secret, are typed on purpose: the
    // request must carry "rep1" and "77", and the saved sign-in must hold the same trimmed values.
    type("login.user", "  rep1 ");
    type("login.pass", "1111");
    ASSERT_TRUE(click("login.btn"));
    EXPECT_TRUE(waitAlert("Please choose the subscriber"));
    EXPECT_NE(find("login.store"), nullptr) << "the connection card opened at the company box";
    EXPECT_EQ(countOf("Mobile/Login"), 0);

    chooseStore(demoName);
    EXPECT_TRUE(waitAlert("")) << "the company asked for is chosen: the request goes";
    type("login.secret", " 77 ");
    // The second Enter follows without a wait for home, so it falls into the sign-in that the
    // first one began.
    pressEnter("login.pass");
    pressEnter("login.pass");
    ASSERT_TRUE(waitHome()) << alert().toStdString();
    EXPECT_EQ(countOf("Mobile/Login"), 1) << "Enter twice signs in once";

    const QJsonObject sent = server.requestsTo("Mobile/Login").front().json();
    EXPECT_EQ(sent.value("Server").toString(), "demo");
    EXPECT_EQ(sent.value("UserName").toString(), "rep1");
    EXPECT_EQ(sent.value("Password").toString(), "1111");
    EXPECT_EQ(sent.value("SecretKey").toString(), "77");
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_FALSE(AppSession::offline());
    EXPECT_EQ(AppSession::scope(), "demo:rep1");
    const auto saved = runTask(Creds::load());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (SavedCred{"demo", demoName, "rep1", "1111", "77"}));
    const JsonObjectPtr snapshot = snapshotOf("demo:rep1");
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(Js(snapshot).b(u"ok"));
    EXPECT_EQ(nameIn(snapshot), AppSession::user().name());
}

TEST_F(LoginSignIn, ARefusedOrFailedSignInSaysWhyAndSavesNothing)
{
    // The last case's delayed answer comes far later than this limit, so the page gives up after
    // 0.3 seconds and the test need not sit out the usual limit.
    LoginPage::limits.signIn = 300ms;
    struct Case {
        const char *name;
        // Without a script the server judges the password itself, which is how "9999" gets its
        // refusal.
        std::optional<fake::Answer> script;
        const char *password;
        QString message;
    };
    const Case cases[] = {
        {"a wrong password: the server's words, in English", std::nullopt, "9999", "Incorrect user name or password"},
        {"an empty reply", fake::Answer::empty(), "1234", "Sign-in failed"},
        {"a refusal without words", fake::Answer::json(R"({"ok":false})"), "1234", "Sign-in failed"},
        {"a server that never answers, nothing saved to fall back on", fake::Answer::delayed(5000), "1234",
         "Connection timed out — make sure the OrvaneWeb (IIS) server is running and the address in ⚙ Connection "
         "settings is correct, then retry with ⟳"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script)
            server.script("Mobile/Login", *c.script);
        openLoaded();
        chooseStore(demoName);
        type("login.user", "admin");
        // Plain typing is enough here: no sign-in has been saved, so the fresh page has nothing to
        // fill in.
        type("login.pass", QString::fromLatin1(c.password));
        ASSERT_TRUE(click("login.btn"));
        EXPECT_TRUE(waitAlert(c.message)) << alert().toStdString();
        EXPECT_EQ(top()->objectName(), "login");
        EXPECT_FALSE(AppSession::hasSession());
        EXPECT_FALSE(runTask(Creds::load()));
        EXPECT_NE(find("login.btn"), nullptr);
        // Waited for, not checked once, because the busy mark may go a moment after the alert
        // appears.
        EXPECT_TRUE(waitUntil([&] { return !find("login.busy"); }));
        // A leftover answer must not reach the next case, which may rely on a different one.
        server.clearScripts();
    }
}

TEST_F(LoginSignIn, ASupportUserSignsInAndLeavesTheCompanysSavedSignInAsItWas)
{
    addUser("helpdesk", "h3lp", true);
    // The saved sign-in makes the page open with the company chosen and "rep1" in the user field.
    // That is why no company is picked below and the user name is retyped, not just typed.
    saveCred("rep1", "1111");
    openLoaded();
    retype("login.user", "helpdesk");
    type("login.pass", "h3lp");
    ASSERT_TRUE(click("login.btn"));
    ASSERT_TRUE(waitHome()) << alert().toStdString();
    EXPECT_TRUE(AppSession::user().isSupport());
    EXPECT_EQ(AppSession::scope(), "demo:helpdesk");
    EXPECT_EQ(runTask(Creds::load())->userName, "rep1");
    EXPECT_FALSE(snapshotOf("demo:helpdesk")) << "nothing of the support user stays on the device";
}

TEST_F(LoginSignIn, WithTheServerDownTheSignInButtonSignsInOfflineFromTheLastOnlineSignIn)
{
    // This online sign-in leaves the credentials and the snapshot that the offline one needs, so
    // the address may be changed only after it.
    signInOnline("rep1", "1111", "77");
    Api::setLocalUrl(refusedUrl());
    grid_ui::goLogin(top());
    ASSERT_TRUE(waitFor("login.btn"));
    EXPECT_FALSE(AppSession::hasSession()) << "the login page clears the session";
    ASSERT_TRUE(waitAlert("Server unavailable — enter your password and press Sign in to work offline; transactions "
                          "sync automatically when it returns"));

    // The user name matches in any letter case, and the scope checked below keeps the saved
    // spelling, "demo:rep1".
    retype("login.user", "REP1");
    retype("login.pass", "1111 ");
    ASSERT_TRUE(click("login.btn"));
    EXPECT_TRUE(waitAlert("User name or password does not match the last saved sign-in on this device"))
        << "the password is compared exactly as typed";

    retype("login.pass", "1111");
    ASSERT_TRUE(click("login.btn"));
    ASSERT_TRUE(waitHome()) << alert().toStdString();
    EXPECT_TRUE(AppSession::offline());
    EXPECT_EQ(AppSession::scope(), "demo:rep1");
    EXPECT_EQ(AppSession::user().name(), nameIn(snapshotOf("demo:rep1")));
}

TEST_F(LoginSignIn, TheOfflineButtonRefusesWithoutAUsableSnapshot)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> snapshot;
        QString message;
    };
    // The order matters: the store is not emptied between rounds, so the case without a snapshot
    // has to come first. The later ones overwrite each other under the same key.
    const Case cases[] = {
        {"never signed in online here", std::nullopt,
         "No saved data for this user — sign in once while online to copy the working data"},
        {"a snapshot of a refusal", snapshotJson("Refused", 0, false),
         "No saved data for this user — sign in once while online to copy the working data"},
        {"an online-only user", snapshotJson("Online only", 1),
         "Your account is restricted to online-only work — offline sign-in is not allowed."},
    };
    // The typed password matches this saved sign-in, so the refusals below come from the snapshot
    // and not from a wrong password.
    saveCred("rep1", "1111");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.snapshot)
            saveSnapshot("demo:rep1", *c.snapshot);
        openLoaded();
        retype("login.pass", "1111");
        ASSERT_TRUE(click("login.offline"));
        EXPECT_TRUE(waitAlert(c.message)) << alert().toStdString();
        EXPECT_FALSE(AppSession::hasSession());
    }
}

TEST_F(LoginSignIn, AnOnlineAnswerArrivingAfterTheOfflineSignInOpenedHomeIsDropped)
{
    saveCred("admin", "1234");
    // The name differs from the one the server would send, so a late answer that took over would
    // show in both the session and the stored snapshot.
    saveSnapshot("demo:admin", snapshotJson("From snapshot", 0));
    server.script("Mobile/Login", fake::Answer::delayed(2000));
    // The sync after the offline sign-in finds no server, so nothing but the late answer could change the session.
    server.script("Mobile/Ping", fake::Answer::resetBeforeHeaders(), 20);
    openLoaded();
    retype("login.pass", "1234");
    ASSERT_TRUE(click("login.btn"));
    // The request must have reached the server before the offline button is tapped; otherwise no
    // late answer would be under way.
    ASSERT_TRUE(waitUntil([&] { return countOf("Mobile/Login") == 1; }));
    ASSERT_TRUE(click("login.offline")) << "the offline sign-in stays offered while the online one waits";
    ASSERT_TRUE(waitHome());
    QWidget *home = top();
    // The log counts an exchange whatever its outcome, so this ends once the client is done with
    // the late answer. The events processed next let its handlers run before the checks.
    ASSERT_TRUE(waitUntil([&] { return finished("Mobile/Login") == 1; }, 15s));
    QCoreApplication::processEvents();

    EXPECT_EQ(top(), home);
    EXPECT_TRUE(AppSession::offline());
    EXPECT_EQ(AppSession::user().name(), "From snapshot");
    EXPECT_EQ(nameIn(snapshotOf("demo:admin")), "From snapshot");
}

TEST_F(LoginSignIn, ADatabaseThatCannotBeWrittenStopsTheSignInAndOffersTheRepair)
{
    openLoaded();
    chooseStore(demoName);
    type("login.user", "admin");
    type("login.pass", "1234");
    // The damage is done after the company load has ended, so the error comes up in the sign-in
    // and not while the page opens.
    damageDatabase();
    ASSERT_TRUE(click("login.btn"));
    ASSERT_TRUE(waitRepairWithCause());
    EXPECT_EQ(alert(), "This device's data could not be read.");
    ASSERT_TRUE(click("repair.close"));
    EXPECT_TRUE(waitUntil([&] { return !find("login.busy"); }));
    EXPECT_EQ(top()->objectName(), "login");
}

// The server took the sign-in; a full disk only costs its offline copy, and the user is told.
TEST_F(LoginSignIn, WhileTheDiskIsFullTheOnlineSignInStillOpensHomeAndSaysWhatWasNotKept)
{
    openLoaded();
    chooseStore(demoName);
    type("login.user", "admin");
    type("login.pass", "1234");
    // An open database would go on writing to the file beneath the mount, so the store is closed
    // before the small disk covers the data folder.
    LocalStore::close();
    test_support::SmallDisk disk(dir.dataFolder());
    QEL_NEED_SERVICE(disk.mounted(), "a tmpfs mount (as root)");
    disk.fill();
    ASSERT_TRUE(click("login.btn"));
    ASSERT_TRUE(waitHome()) << alert().toStdString();
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_FALSE(AppSession::offline());
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().body, L::t("rep.full"));
    // The dialog is answered so that it is not left waiting when the test ends.
    dialogs().answer();
}
