#pragma once

#include "core/L.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"
#include "support/ScreenTest.h"
#include "sync/SyncService.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

namespace test_support {

// Signs in to the demo company there and on the device, with the server's own answer.
inline void signInWithKey(const QString &user, const QString &password, const QString &secret = {})
{
    const auto reply = runTask(Api::login(QStringLiteral("demo"), user, password, secret));
    ASSERT_TRUE(reply && reply->ok());
    AppSession::signIn(*reply, QStringLiteral("demo"), user, false);
}

// The fake company server over loopback and a signed-in session, texts in
// English, without any screen: for the screens' state on its own.
class StockSessionTest : public FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        runTask(L::setLang("en"));
        signInWithKey("admin", "1234");
    }
};

// A stock or serial screen on the real root, its dialogs scripted.
class StockScreenTest : public ScreenTest {
protected:
    // Waits for the next dialog, gives it the answer and tells what it asked.
    std::optional<ScriptedDialogs::Asked> reply(const QVariant &value = {})
    {
        if (!waitUntil([this] { return dialogs().waiting() > 0; }))
            return std::nullopt;
        const ScriptedDialogs::Asked asked = dialogs().asked()[dialogs().asked().size() - dialogs().waiting()];
        answer(value);
        // The task that waited on the dialog resumes through posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return asked;
    }

    // Opens the page on the root as the home page would, and waits until it is on top.
    template <typename P>
    P *show(P *page)
    {
        opened.emplace(open(page));
        EXPECT_TRUE(waitUntil([this, page] { return top() == page; }));
        return page;
    }

    // Stops the automatic sync and waits for the one the sign-in started, so
    // that the server's requests and scripted answers are the screen's own.
    void quietSync()
    {
        SyncService::setAutoEnabled(false);
        ASSERT_TRUE(waitUntil([] { return !SyncService::syncing() && !SyncService::refreshing(); }));
    }

    std::optional<Pending<QVariant>> opened;
};

}
