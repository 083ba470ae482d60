/*
 * Follows one receipt voucher from entry while offline, through its local preview and the print
 * queue, to the later push to the server. Saving offline queues the voucher and offers to print
 * it; the preview works from the local document because no server copy exists yet. Going online
 * again and syncing must send it exactly once.
 */
#include "../print/CupsCapture.h"

#include "core/L.h"
#include "data/LocalStore.h"
#include "print/PrinterSettings.h"
#include "runner/WinPrintHost.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui/pages/sales/PrintPreviewState.h"
#include "ui/pages/vouchers/TakePayDriver.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test_support;

namespace {

// A receipt voucher over the real print host and the test cupsd.
class VoucherPrintOnHost : public TakePayDriver {
protected:
    void SetUp() override
    {
        // The base fixture is set up first because the print host is built on its host member;
        // TearDown undoes this in the opposite order.
        TakePayDriver::SetUp();
        printHost = std::make_unique<WinPrintHost>(&host);
    }

    void TearDown() override
    {
        printHost.reset();
        TakePayDriver::TearDown();
    }

    std::unique_ptr<WinPrintHost> printHost;
};

}

TEST_F(VoucherPrintOnHost, AQueuedVoucherPrintsItsLocalDocumentIntoTheQueueAndIsPushedOnce)
{
    REQUIRE_CUPS();
    PrinterSettings::setSheetPrinter("qel-test");
    openVoucher();
    pickAccount("tp.acc.0", 12041, "C541");
    typeAmount("tp.amount.0", "60");
    ASSERT_TRUE(waitUntil([&] { return line(0).amount == 60; }));
    // Going offline before the save is what sends the voucher to the local queue.
    AppSession::setOffline(true);

    ASSERT_TRUE(click("tp.save"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    const ScriptedDialogs::Asked asked = dialogs().asked().last();
    EXPECT_EQ(asked.title, L::t("tp.savedLocalT"));
    EXPECT_EQ(asked.yes, L::t("prn.print"));
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PrintPreviewPage *>(top()); }));
    auto *preview = qobject_cast<PrintPreviewPage *>(top());
    ASSERT_TRUE(preview->state().isLocal()) << "a queued voucher has no copy on the server";
    EXPECT_EQ(preview->state().args.docId, 0);
    ASSERT_TRUE(waitUntil([&] { return preview->state().ready && !preview->state().busy; }, 120s));
    EXPECT_TRUE(preview->state().html->contains(QString::fromUtf8("سند قبض"))) << "the book's own design";

    // The capture starts before the click, so a job that arrives quickly is still seen.
    CupsCapture capture;
    // An unchanged number of dialogs after printing means that no failure was reported to the
    // user.
    const qsizetype questions = dialogs().asked().size();
    ASSERT_TRUE(click("prn.print"));
    ASSERT_TRUE(waitUntil([&] { return !preview->state().busy; }, 120s));
    EXPECT_EQ(dialogs().asked().size(), questions) << dialogs().asked().last().body.toStdString();
    ASSERT_TRUE(capture.nextOn("qel-test", 60s)) << "no job reached the queue";
    widgets::pop(preview);
    // The voucher page has to be back on top, and up to here nothing may have been sent to the
    // server.
    ASSERT_TRUE(waitUntil([&] { return top() == page; }));
    EXPECT_EQ(server.countOf("Documents/SaveDataTakePay"), 0);

    AppSession::setOffline(false);
    // The first sync sends the voucher; the second must find nothing left to send, so the save
    // count stays at 1 rather than 2.
    runTask(SyncService::trySync());
    runTask(SyncService::trySync());
    EXPECT_EQ(server.countOf("Documents/SaveDataTakePay"), 1) << "pushed once";
    EXPECT_EQ(server.countOf("Documents/PostTakePay"), 1);
    EXPECT_EQ(runTask(LocalStore::pendingCount(AppSession::scope())), 0);
}
