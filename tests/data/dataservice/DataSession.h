#pragma once

#include "core/Clock.h"
#include "core/L.h"
#include "data/LocalStore.h"
#include "data/PendingOp.h"
#include "net/Json.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <QString>

namespace test_support {

// A signed-in session of the user "ali" of the company "demo", made on the device.
inline void signInLocally(bool offline, int workMode = 0, const QString &user = QStringLiteral("ali"))
{
    const Js answer = Js::parse(QStringLiteral(R"({"ok":true,"User":{"Uid":5,"WorkMode":%1}})").arg(workMode).toUtf8());
    AppSession::signIn(LoginResponse(answer), QStringLiteral("demo"), user, offline);
}

inline JsonObjectPtr objectOf(const char *json) { return Json::parse(QByteArray(json)).object(); }

// Queues an operation of the current scope as the data service would.
inline qint64 queue(const QString &kind, qint64 tp, const char *payload, double total = 0,
                    const QString &descr = QStringLiteral("op"))
{
    PendingOp op;
    op.scope = AppSession::scope();
    op.kind = kind;
    op.tp = tp;
    op.payloadJson = QString::fromUtf8(payload);
    op.descr = descr;
    op.total = total;
    op.createdAt = Clock::now();
    return runTask(LocalStore::enqueue(op));
}

// The fake server over loopback, signed in as "admin" there and on the device, texts in English.
class AdminSessionTest : public FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        runTask(L::setLang("en"));
        signIn();
        signInLocally(false, 0, "admin");
    }
};

}
