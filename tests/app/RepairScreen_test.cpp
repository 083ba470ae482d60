/*
 * Takes the repair dialog from a database error on screen to a fresh start of a damaged store, and
 * checks that the unsent operations come through unchanged. The operations are queued and read
 * back through LocalStore, while the dialog is driven by clicks as a user would. The error is
 * shown twice: the first round, in Arabic, closes without repairing, and the second, in English,
 * does the repair. Each round has to be closed and waited for before the next one replaces the
 * pending call in shown.
 */
#include "core/L.h"
#include "data/LocalStore.h"
#include "data/SqliteError.h"
#include "session/AppSession.h"
#include "support/DamagedStore.h"
#include "support/ScreenTest.h"
#include "sync/SyncService.h"
#include "ui/DataRepairDialog.h"
#include "ui/DetailsBox.h"
#include "ui/ErrorText.h"
#include "ui_kit/TextBlock.h"

#include <gtest/gtest.h>

namespace {

class RepairScreen : public test_support::ScreenTest {
protected:
    // Numbers the operations from 1, so queueSales(3) queues "sale 1" to "sale 3". Because the
    // payloads differ, a lost, doubled or reordered one shows when the lists are compared.
    void queueSales(int count)
    {
        for (int i = 1; i <= count; ++i) {
            PendingOp op;
            op.scope = AppSession::scope();
            op.kind = "invoice";
            op.tp = 22;
            op.payloadJson = QString(R"({"GetNote":"sale %1"})").arg(i);
            op.descr = QString("sale %1").arg(i);
            test_support::runTask(LocalStore::enqueue(op));
        }
    }

    QStringList payloads() const
    {
        QStringList list;
        for (const PendingOp &op : test_support::runTask(LocalStore::pending(AppSession::scope())))
            list << op.payloadJson;
        return list;
    }

    // Shows the database error as a screen's failure road does and checks the database.
    DataRepairDialog *showAndCheck()
    {
        // Showing the error stays pending while the dialog is open, so the call is stored and the
        // test goes on to drive the dialog.
        shown.emplace(error_text::showError(top(), std::make_exception_ptr(SqliteError(11, "disk image is malformed")),
                                            L::t("error")));
        DataRepairDialog *dialog = nullptr;
        // The assignment inside the condition is meant: it polls until the dialog exists and keeps
        // the pointer for the steps after.
        EXPECT_TRUE(waitUntil([&] { return (dialog = test_support::openDialog<DataRepairDialog>()); }));
        EXPECT_TRUE(dialog && dialog->findChild<QWidget *>("repair.cause")->isVisible());
        EXPECT_TRUE(click("repair.check"));
        EXPECT_TRUE(waitUntil([&] { return dialog->state().ok == false; }));
        return dialog;
    }

    // Empty until an error is shown; the second round puts a new call in place of the finished
    // first one.
    std::optional<test_support::Pending<void>> shown;
};

}

TEST_F(RepairScreen, ADatabaseErrorShownByAScreenLeadsToAFreshStartThatKeepsEveryUnsentOperation)
{
    queueSales(3);
    // Taken before the damage, as the reference for both content and order after the repair.
    const QStringList before = payloads();
    test_support::damageTheCache();

    useLang("ar");
    DataRepairDialog *dialog = showAndCheck();
    ASSERT_TRUE(click("repair.details.toggle"));
    savePicture("shell", "repair", dialog);
    ASSERT_TRUE(click("repair.close"));
    // The first call must have ended here, or the second round could find the old dialog still
    // open.
    ASSERT_TRUE(shown->wait());

    useLang("en");
    dialog = showAndCheck();
    ASSERT_TRUE(click("repair.details.toggle"));
    savePicture("shell", "repair", dialog);
    ASSERT_TRUE(click("repair.fresh"));
    // The click alone does not start over: a question naming the number of unsent movements has to
    // be answered first.
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_TRUE(dialogs().asked().last().body.endsWith("Unsent movements: 3, carried over."));
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return dialog->state().ok == true; }));
    EXPECT_EQ(dialog->findChild<QWidget *>("repair.ok")->findChild<TextBlock *>()->text(),
              L::t("rep.freshDone") + "\nUnsent movements: 3, carried over.")
        << "signed in online: the data is downloading";
    EXPECT_EQ(payloads(), before);
    EXPECT_EQ(SyncService::pendingCount(), 3);
    // The fresh start sets off a refresh that outlives the dialog's success message. The requests
    // are counted once it is over.
    ASSERT_TRUE(waitUntil([] { return !SyncService::refreshing(); }, std::chrono::seconds(30)));
    EXPECT_GT(server.requests().size(), 1u) << "the forced refresh of the cache asked the server";
    ASSERT_TRUE(click("repair.close"));
    ASSERT_TRUE(shown->wait());
}
