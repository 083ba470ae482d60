#include "core/L.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "data/SqliteError.h"
#include "support/DamagedStore.h"
#include "support/FakeClock.h"
#include "support/Pending.h"
#include "support/ScreenLook.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/DataRepairDialog.h"
#include "ui/DetailsBox.h"
#include "ui_kit/TextBlock.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

using test_support::Pending;
using test_support::runTask;

namespace {

QString t(const char *key) { return L::t(key); }

class RepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::useLook("en", "teal");
        // The temporary data directory is a member and so exists before this runs, which keeps the
        // settings out of the user's own data.
        runTask(Settings::init());
        Dialogs::use(dialogs);
        screen.resize(900, 700);
        screen.show();
    }

    // Opens the dialog over the screen and waits until it shows.
    DataRepairDialog *open(std::exception_ptr cause = nullptr)
    {
        // The task is kept in the fixture because the dialog must go on running after this method
        // has returned.
        shown.emplace(data_repair_dialog::showDataRepair(&screen, cause));
        DataRepairDialog *dialog = nullptr;
        // The condition also stores the pointer it finds. If no dialog opens in time, the
        // expectation fails and null is returned.
        EXPECT_TRUE(test_support::waitUntil([&] { return (dialog = test_support::openDialog<DataRepairDialog>()); }));
        return dialog;
    }

    // Lists the buttons in a fixed order whatever their place on screen. A button that is missing
    // and one that is hidden are both left out.
    static QStringList actions(DataRepairDialog *dialog)
    {
        QStringList shownActions;
        for (const char *id : {"repair.check", "repair.fresh", "repair.close"})
            if (auto *button = dialog->findChild<QAbstractButton *>(id); button && button->isVisible())
                shownActions << id;
        return shownActions;
    }

    static bool visible(DataRepairDialog *dialog, const char *id)
    {
        auto *widget = dialog->findChild<QWidget *>(id);
        return widget && widget->isVisible();
    }

    // The scope has to match the one that a test later passes to LocalStore::pending, or the
    // operations wouldn't be found there.
    static void queueOps(int count)
    {
        for (int i = 1; i <= count; ++i) {
            PendingOp op;
            op.scope = "demo:ali";
            op.kind = "invoice";
            op.tp = 22;
            op.payloadJson = QString(R"({"n":%1})").arg(i);
            op.descr = QString("sale %1").arg(i);
            runTask(LocalStore::enqueue(op));
        }
    }

    test_support::TempDataDir dir;
    test_support::FakeClock clock;
    std::shared_ptr<test_support::ScriptedDialogs> dialogs = std::make_shared<test_support::ScriptedDialogs>();
    QWidget screen;
    // Declared last, so it is destroyed first, while the screen, the scripted dialogs and the data
    // directory still exist.
    std::optional<Pending<void>> shown;
};

}

TEST(RepairTexts, TheFreshStartsQuestionAndOutcomeNameWhatIsCarried)
{
    test_support::TempDataDir dir;
    test_support::useLook("en", "teal");
    using Lines = QStringList;
    EXPECT_EQ(DataRepairState::question(3, 0), Lines({t("rep.freshAsk"), "Unsent movements: 3, carried over."}));
    EXPECT_EQ(DataRepairState::question(0, 0), Lines({t("rep.freshAsk")}));
    // An empty count stands for one that couldn't be read and gives a loss line, while 0 leaves
    // its line out. Here the movements are unknown and 2 count lines are carried, so the question
    // has three lines.
    EXPECT_EQ(DataRepairState::question(std::nullopt, 2),
              Lines({t("rep.freshAsk"), t("rep.unsentLost"), "Stock-count lines not applied yet: 2, carried over."}));
    EXPECT_EQ(DataRepairState::question(1, std::nullopt),
              Lines({t("rep.freshAsk"), "Unsent movements: 1, carried over.", t("rep.countsLost")}));

    // The flag chooses the first line: downloaded when true, sign in when false.
    EXPECT_EQ(DataRepairState::outcome({.ops = 3, .counts = 0, .lossy = false}, true),
              Lines({t("rep.freshDone"), "Unsent movements: 3, carried over."}));
    EXPECT_EQ(DataRepairState::outcome({.ops = 0, .counts = 0, .lossy = false}, false), Lines({t("rep.freshSignIn")}));
    // In an outcome a count of -1 plays the part of the unknown count, and lossy adds its line at
    // the end.
    EXPECT_EQ(DataRepairState::outcome({.ops = -1, .counts = 4, .lossy = true}, false),
              Lines({t("rep.freshSignIn"), t("rep.unsentLost"), "Stock-count lines not applied yet: 4, carried over.",
                     t("rep.partial")}));
}

TEST_F(RepairTest, ASoundDatabaseChecksOkAndLeavesOnlyClose)
{
    queueOps(1);
    DataRepairDialog *dialog = open();
    EXPECT_FALSE(visible(dialog, "repair.cause")) << "no cause, no first line";
    EXPECT_FALSE(visible(dialog, "repair.details"));
    EXPECT_EQ(actions(dialog), QStringList({"repair.check", "repair.close"}));
    ASSERT_TRUE(test_support::click("repair.check"));
    // The result has three states: empty until a check has finished, then true or false.
    ASSERT_TRUE(test_support::waitUntil([&] { return dialog->state().ok.has_value(); }));
    EXPECT_TRUE(visible(dialog, "repair.ok"));
    EXPECT_EQ(dialog->findChild<QWidget *>("repair.ok")->findChild<TextBlock *>()->text(), t("rep.ok"));
    EXPECT_EQ(actions(dialog), QStringList({"repair.close"}));
    ASSERT_TRUE(test_support::click("repair.close"));
    // Closing the dialog must also end the task that opened it, or its caller would wait forever.
    ASSERT_TRUE(shown->wait());
}

TEST_F(RepairTest, ACauseGivesTheFirstLineAndItsDescriptionUnderDetails)
{
    DataRepairDialog *dialog = open(std::make_exception_ptr(SqliteError(11, "database disk image is malformed")));
    EXPECT_TRUE(visible(dialog, "repair.cause"));
    EXPECT_EQ(dialog->findChild<TextBlock *>("repair.cause")->text(), t("rep.cant"));
    auto *details = dialog->findChild<DetailsBox *>("repair.details");
    ASSERT_TRUE(details && details->isVisible());
    EXPECT_FALSE(details->isOpen());
    // The text is the exception's type name followed by its message; the numeric code 11 doesn't
    // appear in it.
    EXPECT_EQ(details->text(), "SqliteError: database disk image is malformed");
    ASSERT_TRUE(test_support::click("repair.details.toggle"));
    EXPECT_TRUE(dialog->findChild<QWidget *>("repair.details.text")->isVisible());
    EXPECT_EQ(dialog->findChild<QWidget *>("repair.details.text")->layoutDirection(), Qt::LeftToRight);
    dialog->close();
}

TEST_F(RepairTest, AFailedCheckOffersTheFreshStartWhichCarriesEveryUnsentOperation)
{
    // Queued while the store is still sound, so the fresh start has something to carry over from
    // the damaged one.
    queueOps(3);
    test_support::damageTheCache();
    DataRepairDialog *dialog = open();
    ASSERT_TRUE(test_support::click("repair.check"));
    // An empty optional doesn't equal false, so this waits for a finished check that failed, not
    // just for the lack of a result.
    ASSERT_TRUE(test_support::waitUntil([&] { return dialog->state().ok == false; }));
    EXPECT_TRUE(visible(dialog, "repair.bad"));
    EXPECT_TRUE(visible(dialog, "repair.details"));
    EXPECT_NE(dialog->findChild<DetailsBox *>("repair.details")->text(), "ok");
    EXPECT_EQ(actions(dialog), QStringList({"repair.check", "repair.fresh", "repair.close"}));

    ASSERT_TRUE(test_support::click("repair.fresh"));
    // The dialog's task is now suspended on the question, which can be inspected calmly before it
    // is answered.
    ASSERT_TRUE(test_support::waitUntil([&] { return dialogs->waiting() == 1; }));
    const auto &question = dialogs->asked().last();
    EXPECT_EQ(question.title, t("rep.fresh"));
    EXPECT_EQ(question.yes, t("rep.fresh"));
    EXPECT_EQ(question.no, t("cancel"));
    EXPECT_EQ(question.body, t("rep.freshAsk") + "\nUnsent movements: 3, carried over.");
    dialogs->answer(true);
    // The same field turns from false to true, so a completed fresh start is shown like a passed
    // check, with its own text.
    ASSERT_TRUE(test_support::waitUntil([&] { return dialog->state().ok == true; }));
    EXPECT_EQ(dialog->findChild<QWidget *>("repair.ok")->findChild<TextBlock *>()->text(),
              t("rep.freshSignIn") + "\nUnsent movements: 3, carried over.")
        << "no session: sign in online to download";
    EXPECT_FALSE(visible(dialog, "repair.details"));
    EXPECT_EQ(actions(dialog), QStringList({"repair.close"}));
    // Read back from the store itself: the three operations must survive there, not just be
    // mentioned in the message. The setting below it records that the cache has still to be
    // refilled.
    EXPECT_EQ(runTask(LocalStore::pending("demo:ali")).size(), 3);
    EXPECT_EQ(Settings::str("rorod.refillCache"), "repair");
    dialog->close();
}

TEST_F(RepairTest, CancellingTheQuestionChangesNothing)
{
    test_support::damageTheCache();
    DataRepairDialog *dialog = open();
    ASSERT_TRUE(test_support::click("repair.check"));
    ASSERT_TRUE(test_support::waitUntil([&] { return dialog->state().ok == false; }));
    ASSERT_TRUE(test_support::click("repair.fresh"));
    ASSERT_TRUE(test_support::waitUntil([&] { return dialogs->waiting() == 1; }));
    EXPECT_EQ(dialogs->asked().last().body, t("rep.freshAsk")) << "nothing to carry, no count line";
    dialogs->answer(false);
    ASSERT_TRUE(test_support::waitUntil([&] { return dialogs->waiting() == 0; }));
    // The question is closed before the dialog's task has necessarily run on. Handling pending
    // events lets it finish, so the checks below would notice a late change.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->state().ok, false);
    EXPECT_EQ(actions(dialog), QStringList({"repair.check", "repair.fresh", "repair.close"}));
    // The buttons must be usable again, which would fail if a busy state outlived the cancelled
    // question.
    for (const char *id : {"repair.check", "repair.fresh", "repair.close"})
        EXPECT_TRUE(dialog->findChild<QAbstractButton *>(id)->isEnabled()) << id;
    dialog->close();
}
