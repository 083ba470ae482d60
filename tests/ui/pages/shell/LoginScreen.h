#pragma once

#include "core/PrefStore.h"
#include "RorodApp.h"
#include "data/Creds.h"
#include "data/LocalStore.h"
#include "net/Js.h"
#include "net/NetLog.h"
#include "session/AppSession.h"
#include "support/ScreenTest.h"
#include "ui/AlertBox.h"
#include "ui/DataRepairDialog.h"
#include "ui/pages/shell/LoginNetBadge.h"
#include "ui/pages/shell/LoginPage.h"
#include "ui/pages/shell/StoreBox.h"

#include <QAbstractAnimation>
#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

namespace test_support {

// The real login page as the root's first page, signed out, against the fake
// company server; the companies and the sign-in are driven through its controls.
class LoginScreen : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        LoginPage::quit = [this](int code) {
            quitCodes.push_back(code);
            preferencesAtQuit = readPreferences();
        };
    }

    // Opens a fresh root whose first page is the login page; the requests made so far are forgotten.
    void openLogin()
    {
        AppSession::signOut();
        server.clearRequests();
        NetLog::clear();
        RorodApp::loginPage = [] { return new LoginPage; };
        host.setRoot(new RorodApp);
        ASSERT_TRUE(waitFor("login.btn"));
    }

    // Opens the login page and waits until its company load has ended.
    void openLoaded()
    {
        openLogin();
        ASSERT_TRUE(waitUntil([&] { return !find("login.busy") && countOf("Mobile/Stores") >= 1; }))
            << "the company load did not end";
    }

    int countOf(const char *path) const { return server.countOf(path); }

    QString alert() const
    {
        auto *box = find<AlertBox>("alert");
        return box ? box->text() : QString();
    }
    bool waitAlert(const QString &text) const { return waitUntil([&] { return alert() == text; }); }

    // What the company box shows; the connection card is opened for it.
    QString storeShown()
    {
        openConn();
        auto *box = find<StoreBox>("login.store");
        return box ? box->shownText() : QString();
    }
    void openConn()
    {
        if (!find("login.store"))
            click("login.conn");
    }

    QString badge() const
    {
        auto *net = find<LoginNetBadge>("login.net");
        return net ? net->shownText() : QString();
    }

    QString fieldText(const QString &name) const
    {
        auto *field = find<QLineEdit>(name);
        return field ? field->text() : QString();
    }
    // Replaces what the field holds, as keys typed over its whole text.
    void retype(const QString &name, const QString &text)
    {
        auto *field = find<QLineEdit>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        type(name, text);
    }
    void pressEnter(const QString &name) { QTest::keyClick(find<QLineEdit>(name), Qt::Key_Return); }

    // Chooses the company by its name in the list dialog.
    void chooseStore(const QString &name)
    {
        openConn();
        ASSERT_TRUE(click("login.store"));
        ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
        answer(name);
        ASSERT_TRUE(waitUntil([&] { return storeShown() == name; }));
    }

    // Pictures show the page at rest: a tap's ripple and colour fades have run out.
    bool waitAnimationsDone() const
    {
        return waitUntil([&] {
            const auto animations = root()->findChildren<QAbstractAnimation *>();
            return std::none_of(animations.begin(), animations.end(), [](const QAbstractAnimation *a) {
                return a->state() == QAbstractAnimation::Running && a->loopCount() != -1;
            });
        });
    }

    bool waitHome() const { return waitUntil([&] { return top() && top()->objectName() == "main"; }); }

    // Signs in online through the page, as a user would.
    void signInOnline(const QString &user, const QString &password, const QString &secret = {})
    {
        openLoaded();
        if (storeShown() != demoName)
            chooseStore(demoName);
        retype("login.user", user);
        retype("login.pass", password);
        retype("login.secret", secret);
        ASSERT_TRUE(click("login.btn"));
        ASSERT_TRUE(waitHome()) << alert().toStdString();
    }

    static void saveCred(const QString &user, const QString &password, const QString &slug = "demo")
    {
        runTask(Creds::save(SavedCred{slug, demoName, user, password, {}}));
    }
    static void saveSnapshot(const QString &scope, const QByteArray &json)
    {
        runTask(LocalStore::set(AppSession::snapshotKeyOf(scope), JsonValue(Js::parse(json).map())));
    }
    static JsonObjectPtr snapshotOf(const QString &scope)
    {
        return runTask(LocalStore::getMap(AppSession::snapshotKeyOf(scope)));
    }

    // The data repair, opened with the database error as its cause.
    bool waitRepairWithCause() const
    {
        return waitUntil([&] {
            auto *dialog = openDialog<DataRepairDialog>();
            auto *cause = dialog ? dialog->findChild<QWidget *>("repair.cause") : nullptr;
            return cause && cause->isVisible();
        });
    }

    // A loopback address where nothing listens: the connection is refused.
    static QString refusedUrl()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    // The local database file replaced by bytes SQLite cannot read.
    static void damageDatabase()
    {
        LocalStore::close();
        QFile file(LocalStore::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
    }

    // Exchanges the client finished with that path, whatever their outcome.
    static int finished(const QString &path)
    {
        int n = 0;
        for (const NetLogEntry &entry : NetLog::snapshot())
            n += entry.path.endsWith(path) ? 1 : 0;
        return n;
    }

    QByteArray readPreferences() const
    {
        QFile file(PrefStore::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static inline const QString demoName = QStringLiteral("شركة الواحة للتجارة والتوزيع");
    static inline const QString northName = QStringLiteral("مؤسسة الشمال التجارية");

    std::vector<int> quitCodes;
    QByteArray preferencesAtQuit;
};

}
