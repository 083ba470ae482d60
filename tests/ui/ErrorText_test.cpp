/*
 * Checks how exceptions become text for the user, and which window they open. ErrorText::of is run
 * over a table of error types, each with the sentence expected for it; some sentences are chosen
 * by type or code, others are built from the error's own message after cleaning.
 * error_text::showError is then followed to its end for both of its routes, an ordinary message
 * and the repair dialog for a database error.
 */
#include "core/L.h"
#include "core/SafeText.h"
#include "data/OfflineDataMissing.h"
#include "data/OnlineOnly.h"
#include "data/SqliteError.h"
#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "net/ServerRefusal.h"
#include "net/SessionLost.h"
#include "print/PrintError.h"
#include "support/Pending.h"
#include "support/ScreenLook.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/DataRepairDialog.h"
#include "ui/ErrorText.h"

#include <gtest/gtest.h>

using test_support::Pending;

namespace {

// E is taken from the argument's static type, and the pointer holds a copy of exactly that type.
// Passing an error through a reference to its base would slice it and lose the type that the text
// depends on.
template <typename E>
std::exception_ptr errorOf(const E &e)
{
    return std::make_exception_ptr(e);
}

class ErrorTextTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::useLook("en", "teal"); }
    test_support::TempDataDir dir;
};

}

TEST_F(ErrorTextTest, EveryKindOfErrorReadsAsOneLocalisedSentence)
{
    // The literal sentences rely on the English set in SetUp. Some cases show how a text is made:
    // status 502 is put into the sentence, and "  Exception: Bad state: no book chosen " loses its
    // outer spaces and both prefixes. For a PrintError the code decides, so "timeout" and
    // "expired" share one sentence.
    struct Case {
        const char *name;
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {"a time-out", errorOf(NetFault("timed out", true, true)), "The server did not answer in time. Try again."},
        {"an unreachable server", errorOf(NetFault("Connection refused", false, false)),
         "Could not reach the server. Check the connection and try again."},
        {"a status", errorOf(HttpStatusError(502, "Bad Gateway")), "The server answered with an error (502)."},
        {"the local database", errorOf(SqliteError(11, "database disk image is malformed")),
         "This device's data could not be read."},
        {"a refusal", errorOf(ServerRefusal("The book is closed")), "The book is closed"},
        {"a lost session", errorOf(SessionLost()), L::t("svc.sessionLost")},
        {"data missing offline", errorOf(OfflineDataMissing("Customers")), L::f("svc.offlineMissing", {"Customers"})},
        {"an online-only account", errorOf(OnlineOnly()), L::t("svc.onlineOnly")},
        {"wrapped texts", errorOf(std::runtime_error("  Exception: Bad state: no book chosen ")), "no book chosen"},
        {"a server address", errorOf(std::runtime_error("cannot reach http://10.0.0.7:8080/Mobile/Ping")),
         SafeText::clean("cannot reach http://10.0.0.7:8080/Mobile/Ping")},
        // The print host's own words (protocol errors, codes) are never shown.
        {"a browser that drew no frame",
         errorOf(PrintError("cdp_failed", R"(0x80004005 {"code":-32000,"message":"the view drew no frame within 20 s"})")),
         "The document could not be prepared for printing."},
        {"a browser that could not start", errorOf(PrintError("no_webview", "the browser's process ended (status 2)")),
         "The program's print service could not start or stopped. Try again."},
        {"a print host that did not answer", errorOf(PrintError("timeout", "no answer within 30000 ms")),
         "The program's print service did not answer in time. Try again."},
        {"a print not begun in time", errorOf(PrintError("expired", "the print did not start within 30 s")),
         "The program's print service did not answer in time. Try again."},
        {"an engine's own failure", errorOf(PrintError("capture", "the receipt came out blank")),
         "The document could not be prepared for printing."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorText::of(c.error), c.text) << c.name;
    // The address case in the table compares with SafeText::clean itself and would pass even if
    // that changed nothing. This check proves that the address is really masked.
    EXPECT_TRUE(ErrorText::of(errorOf(std::runtime_error("at http://10.0.0.7/x"))).contains("•••"));
}

TEST_F(ErrorTextTest, AnUnreachableServerReadsShorterInTheOrvaneMode)
{
    L::setOrvaneMode(true);
    // Same kind of fault as the unreachable server in the table, but without the advice to check
    // the connection and try again.
    EXPECT_EQ(ErrorText::of(errorOf(NetFault("refused", false, false))), "Could not reach the server.");
}

TEST_F(ErrorTextTest, ShowErrorOpensTheRepairForADatabaseErrorAndAMessageForAnythingElse)
{
    // The test keeps its own share of the scripted dialogs, to read what was asked and to answer
    // it.
    auto dialogs = std::make_shared<test_support::ScriptedDialogs>();
    Dialogs::use(dialogs);
    QWidget screen;
    screen.show();

    Pending<void> refused(error_text::showError(&screen, errorOf(ServerRefusal("Closed book")), "Error"));
    ASSERT_TRUE(test_support::waitUntil([&] { return dialogs->waiting() == 1; }));
    EXPECT_EQ(dialogs->asked().last().kind, "message");
    EXPECT_EQ(dialogs->asked().last().title, "Error");
    EXPECT_EQ(dialogs->asked().last().body, "Closed book");
    // showError finishes only once its message is answered, so the wait below depends on this
    // call.
    dialogs->answer();
    ASSERT_TRUE(refused.wait());

    Pending<void> broken(error_text::showError(&screen, errorOf(SqliteError(11, "malformed")), "Error"));
    DataRepairDialog *repair = nullptr;
    // The repair is a real window and not a scripted dialog, so it is looked for among the open
    // ones; the condition also stores the pointer for the checks that follow.
    ASSERT_TRUE(test_support::waitUntil([&] { return (repair = test_support::openDialog<DataRepairDialog>()); }));
    auto *cause = repair->findChild<QWidget *>("repair.cause");
    EXPECT_TRUE(cause && cause->isVisible());
    // The one entry is the message for the refusal above; the database error added none.
    EXPECT_EQ(dialogs->asked().size(), 1) << "no message for a database error";
    // Closing the repair dialog is what lets the second showError finish.
    ASSERT_TRUE(test_support::click("repair.close"));
    ASSERT_TRUE(broken.wait());
}
