#pragma once

#include "core/Clock.h"
#include "data/LocalStore.h"
#include "session/AppSession.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/ScreenTest.h"
#include "sync/SyncService.h"
#include "ui/PageStack.h"
#include "ui/pages/shell/MainPage.h"
#include "ui/widgets.h"

#include <chrono>

namespace test_support {

// The home page over the fake company server, on a clock the test moves.
class HomeFixture : public ScreenTest {
protected:
    void TearDown() override
    {
        // A refresh or a cycle still running would outlive the server it talks to.
        waitUntil([] { return !SyncService::refreshing() && !SyncService::syncing(); }, std::chrono::seconds(60));
        ScreenTest::TearDown();
    }

    // The home page as the only page, as a sign-in leaves it.
    MainPage *openHome()
    {
        auto *page = new MainPage;
        widgets::appNav()->resetTo(page);
        EXPECT_TRUE(waitFor(QStringLiteral("main")));
        return page;
    }

    void advance(int seconds) { clock.advance(std::chrono::seconds(seconds)); }

    // A visit waiting in the queue of the signed-in scope, as the visit log leaves one offline.
    qint64 queueVisit(const QString &note)
    {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = QStringLiteral("visit");
        op.payloadJson = QStringLiteral(R"({"aid":12001,"name":"Visit","vdate":"2026-03-14 10:00","state":1,)"
                                        R"("location":"24.7,46.7","note":"%1"})")
                             .arg(note);
        op.descr = note;
        op.createdAt = Clock::now();
        const qint64 id = runTask(LocalStore::enqueue(op));
        runTask(SyncService::refreshPending());
        return id;
    }

    FakeClock clock;
};

}
