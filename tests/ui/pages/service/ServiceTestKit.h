#pragma once

#include "data/LocalStore.h"
#include "fake_server/Server.h"
#include "session/AppSession.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "sync/SyncService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

namespace service_test {

// The visit as the fake company keeps it now.
inline QJsonObject serverVisit(fake::Server &server, qint64 id)
{
    for (const auto &entry : server.companyOf("demo")->value("ServiceVisits").toArray())
        if (entry.toObject().value("VisID").toInteger() == id)
            return entry.toObject();
    return {};
}

// The exact bodies the server received on a path, in order.
inline QStringList bodiesTo(const fake::Server &server, const char *path)
{
    QStringList bodies;
    for (const auto &request : server.requestsTo(path))
        bodies << QString::fromStdString(request.body);
    return bodies;
}

// The paths of the requests since the last clear, in order, pings left out.
inline QStringList pathsSent(const fake::Server &server)
{
    QStringList paths;
    for (const auto &request : server.requests())
        if (request.path.find("Ping") == std::string::npos)
            paths << QString::fromStdString(request.path).mid(1);
    return paths;
}

inline QList<PendingOp> queued() { return test_support::runTask(LocalStore::pending(AppSession::scope())); }

// The push as the sync service runs it once the server is back, without the
// cache refresh that follows it otherwise.
inline void pushQueued()
{
    SyncService::setAutoEnabled(false);
    const SyncOutcome outcome = test_support::runTask(SyncService::trySync());
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
}

}
