#pragma once

#include "core/Crash.h"
#include "core/Errors.h"
#include "core/L.h"
#include "data/Creds.h"
#include "data/LocalStore.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "net/SessionLost.h"
#include "session/AppSession.h"
#include "support/CrashEntries.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"
#include "sync/ConnectivitySource.h"
#include "sync/SyncService.h"
#include "sync/SyncTrace.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace sync_test {

// Link changes the test fires by hand.
class FakeLinks : public ConnectivitySource {
public:
    void start() override
    {
        if (refuse)
            throw StateError(QStringLiteral("no network information backend"));
    }
    void fire(const QStringList &kinds) { emit changed(kinds); }
    bool refuse = false;
};

// The sync engine against the fake company server: the texts in English, the session
// hooks on the real session, the re-login installed, and the sign-in helpers.
class SyncFixture : public test_support::FakeServerTest {
public:
    // Tables of cases arrange the fixture through lambdas.
    using test_support::FakeServerTest::server;

    void SetUp() override
    {
        FakeServerTest::SetUp();
        test_support::runTask(L::setLang(QStringLiteral("en")));
        QObject::connect(&SyncService::changed(), &Pinger::pinged, [this] { ++notified; });
        SyncService::messageHook = [this](const QString &title, const QString &body) { messages << title + "|" + body; };
        SyncService::connectivitySource = [this] {
            auto source = std::make_unique<FakeLinks>();
            source->refuse = refuseLinks;
            links = source.get();
            return source;
        };
        SyncService::init();
    }

    // Signs in online as the login page does; saves the sign-in when asked.
    void signInAs(const QString &user, const QString &password, bool save, const QString &secret = QString())
    {
        const auto reply = test_support::runTask(Api::login(QStringLiteral("demo"), user, password, secret));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, QStringLiteral("demo"), user, false);
        if (save)
            test_support::runTask(Creds::save(SavedCred{QStringLiteral("demo"), QStringLiteral("Demo"), user, password, secret}));
    }

    // A fresh start for the next case of a table: services, data folder contents aside.
    void restart()
    {
        TearDown();
        server.clearScripts();
        server.clearRequests();
        server.dropSessions();
        SyncTrace::resetForTest();
        SetUp();
        // The data folder outlives the case; its queue must not.
        test_support::runTask(LocalStore::db())->conn().exec(R"(DELETE FROM "PendingOp")");
    }

    void makeOnlineOnly(const QString &user)
    {
        QJsonObject *company = server.companyOf("demo");
        QJsonArray users = company->value("Users").toArray();
        for (qsizetype i = 0; i < users.size(); ++i) {
            QJsonObject u = users[i].toObject();
            if (u.value("UserName").toString() == user) {
                u["WorkMode"] = 1;
                users[i] = u;
            }
        }
        (*company)["Users"] = users;
    }

    static bool logHas(const QString &text)
    {
        for (const QString &line : SyncTrace::lines())
            if (line.contains(text))
                return true;
        return false;
    }

    static bool crashLogHas(const QString &label) { return test_support::crashLabels().contains(label); }

    FakeLinks *links = nullptr;
    bool refuseLinks = false;
    int notified = 0;
    QStringList messages;
};

}
