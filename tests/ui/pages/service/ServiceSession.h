#pragma once

#include "core/L.h"
#include "data/LocalStore.h"
#include "net/Api.h"
#include "session/AppSession.h"
#include "support/FakeServerTest.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "sync/SyncService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace service_test {

// The fake company over loopback, signed in online as its administrator the
// way the login page does it, texts in English.
class ServiceSession : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        test_support::runTask(L::setLang(QStringLiteral("en")));
        const auto reply = test_support::runTask(Api::login(QStringLiteral("demo"), QStringLiteral("admin"),
                                                            QStringLiteral("1234"), QString()));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, QStringLiteral("demo"), QStringLiteral("admin"), false);
        // A push is followed by a cache refresh of its own otherwise.
        SyncService::setAutoEnabled(false);
    }

    // The visit as the fake company keeps it now.
    QJsonObject serverVisit(qint64 id)
    {
        for (const auto &entry : server.companyOf("demo")->value("ServiceVisits").toArray())
            if (entry.toObject().value("VisID").toInteger() == id)
                return entry.toObject();
        return {};
    }

    // The exact bodies the server received on a path, in order.
    QStringList bodiesTo(const char *path) const
    {
        QStringList bodies;
        for (const auto &request : server.requestsTo(path))
            bodies << QString::fromStdString(request.body);
        return bodies;
    }

    // The paths of the requests since the last clear, in order, pings left out.
    QStringList pathsSent() const
    {
        QStringList paths;
        for (const auto &request : server.requests())
            if (request.path.find("Ping") == std::string::npos)
                paths << QString::fromStdString(request.path).mid(1);
        return paths;
    }

    // The push as the sync service runs it once the server is back.
    void pushQueued()
    {
        const SyncOutcome outcome = test_support::runTask(SyncService::trySync());
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    }

    QList<PendingOp> queued() const
    {
        return test_support::runTask(LocalStore::pending(AppSession::scope()));
    }
};

}
