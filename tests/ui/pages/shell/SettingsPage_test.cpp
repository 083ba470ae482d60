/*
 * Drives the settings page with simulated clicks and key presses, then compares what the screen
 * shows with the page's state and with the values held by PrinterSettings and ScannerSettings. A
 * test opens the page through the fixture, works its controls by object name, answers the messages
 * that come up and leaves with the back control; once the page has closed, a second visit can show
 * what was stored. The tests that choose a printer need CUPS queues, so they start with
 * REQUIRE_CUPS.
 */
#include "ui/pages/shell/SettingsPage.h"

#include "print/CupsCapture.h"
#include "print/EscPosJob.h"
#include "print/PrinterSettings.h"
#include "print/TestReceipt.h"
#include "scan/ScannerSettings.h"
#include "support/ScreenTest.h"
#include "ui/BoxRorod.h"
#include "ui/PickBox.h"
#include "ui/pages/shell/PrinterRow.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui_kit/TextBlock.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// The environment can rename the test queue and the offline queue; the receipt queue has a fixed
// name. A queue's name is also part of its row's object name, so a queue that is not listed has no
// row to click.
const QString testQueue = qEnvironmentVariable("QEL_CUPS_QUEUE", "qel-test");
const QString otherQueue = QStringLiteral("qel-receipt");
const QString offlineQueue = qEnvironmentVariable("QEL_CUPS_OFFLINE_QUEUE", "qel-offline");

// The text without the isolate marks that keep a value's direction.
QString withoutIsolates(QString text)
{
    // These are the four Unicode isolate characters, three openers and the closer. They are
    // invisible but count in a comparison, so a body holding a queue name would not equal the
    // plain expected text with them left in.
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

// Holds one page at a time: openPage fills page and opened, leave tries to close the page, and
// openPage may then be called again in the same test. An action that raises a message has to be
// followed by message(), or the unanswered dialog is still waiting at the next step.
class SettingsPageTest : public ScreenTest {
protected:
    void openPage()
    {
        page = new SettingsPage;
        opened.emplace(open(page));
        // Waiting for loading to end matters because the controls are read straight afterwards. A
        // fatal assertion needs a function that returns void, so the page is handed over through
        // the member.
        ASSERT_TRUE(waitUntil([this] { return top() == page && !page->state().loading; }));
        QApplication::setActiveWindow(page->window());
    }

    // Leaves with the header's back control, answering the question when one is asked.
    void leave(std::optional<bool> reply = std::nullopt)
    {
        // The count is taken before going back, so the check below sees only the questions this
        // call raised: none without a reply, exactly one with a reply. A plain leave() therefore
        // also proves that the page had no unsaved changes to ask about.
        const int before = int(dialogs().asked().size());
        page->back();
        if (reply) {
            ASSERT_TRUE(waitUntil([this] { return dialogs().waiting() > 0; }));
            answer(*reply);
        }
        EXPECT_EQ(int(dialogs().asked().size()), before + (reply ? 1 : 0));
        // The task that waited on the question resumes through posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Deletes are flushed last, so a caller can test page.isNull() straight after leave().
        flushDeletes();
    }

    // The next message: its title and text; it is answered.
    std::pair<QString, QString> message()
    {
        // When no dialog comes up in time the result is a pair of empty strings, so the caller's
        // comparison fails with a readable difference.
        if (!waitUntil([this] { return dialogs().waiting() > 0; }))
            return {};
        // asked() keeps answered dialogs too, so the oldest waiting one sits at size minus
        // waiting: with 5 asked and 2 waiting, index 3. It is copied before answer(), which
        // changes the waiting count.
        const auto asked = dialogs().asked()[dialogs().asked().size() - dialogs().waiting()];
        answer();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return {asked.title, withoutIsolates(asked.body)};
    }

    // Picks an entry of a drop-down with the arrow keys, as the keyboard does.
    void pick(const QString &id, int index)
    {
        auto *box = control<PickBox>(page, id);
        box->setFocus();
        // The loop ends only when the current index equals the wanted one, so the index must exist
        // in the list. The direction is chosen anew on each pass, so it works from either side.
        while (box->currentIndex() != index)
            QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }

    void choosePrinter(const QString &name) { test_support::click(control<PrinterRow>(page, "set.prn.WIN:" + name)); }
    QString shownText(const QString &id) { return control<TextBlock>(page, id)->text(); }
    bool enabled(const QString &id) { return control<QWidget>(page, id)->isEnabled(); }
    bool checked(const QString &id) { return control<QAbstractButton>(page, id)->isChecked(); }
    QString sheetShown() { return control<PickBox>(page, "set.sheet")->shownText(); }
    QString footerShown() { return control<QPlainTextEdit>(page, "set.footer")->toPlainText(); }
    QStringList selectedRows()
    {
        QStringList out;
        for (PrinterRow *row : page->findChildren<PrinterRow *>())
            if (row->isSelected())
                out << row->objectName();
        return out;
    }

    // Reading the message also answers it, which leaves the page free for the next click.
    void saveAndSeeMessage()
    {
        test_support::click(control<QWidget>(page, "set.save"));
        const auto said = message();
        EXPECT_EQ(said.first, "Settings");
        EXPECT_EQ(said.second, "Settings saved");
    }

    // Becomes null by itself when the page is destroyed, which is how the tests tell a closed page
    // from one that stayed open.
    QPointer<SettingsPage> page;
    // Optional so that a later openPage can replace it; the result of the last opening stays
    // readable after the page has gone.
    std::optional<Pending<QVariant>> opened;
};

}

TEST_F(SettingsPageTest, OnAFreshComputerTheDefaultsShowAndNothingCanBeSavedOrTested)
{
    openPage();
    EXPECT_EQ(shownText("set.curName"), "Not set, the system printers are used");
    EXPECT_EQ(shownText("set.curKind"),
              "No receipt printer: every report goes to the A4 printer below or the print dialog");
    EXPECT_EQ(selectedRows(), QStringList{"set.prn.sys"});
    EXPECT_EQ(control<PickBox>(page, "set.paper")->shownText(), "80 mm");
    EXPECT_EQ(shownText("set.copies.v"), "1");
    EXPECT_EQ(shownText("set.feed.v"), "4");
    EXPECT_TRUE(checked("set.cut"));
    EXPECT_EQ(control<PickBox>(page, "set.raster")->shownText(), "Modern (GS v 0)");
    EXPECT_FALSE(checked("set.direct"));
    EXPECT_EQ(footerShown(), "");
    EXPECT_EQ(sheetShown(), "Print dialog (choose the printer each time or save as PDF)");
    // Nothing has been changed, so there is nothing to save, and without a receipt printer there
    // is nothing to test.
    EXPECT_FALSE(enabled("set.save"));
    EXPECT_FALSE(enabled("set.test"));
    EXPECT_EQ(shownText("set.dirty"), "");
}

TEST_F(SettingsPageTest, SteppersStopAtTheirLimits)
{
    openPage();
    struct Case {
        QString id;
        int from, minimum, maximum;
    } cases[] = {{"set.copies", 1, 1, 5}, {"set.feed", 4, 0, 8}};
    // Copies go from 1 to 5 in four clicks and back in four; feed goes from 4 to 8 in four and
    // down to 0 in eight. At each end only the button leading past the limit is disabled, so the
    // way back stays open.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        for (int v = c.from; v < c.maximum; ++v)
            test_support::click(control<QWidget>(page, c.id + ".plus"));
        EXPECT_EQ(shownText(c.id + ".v"), QString::number(c.maximum));
        EXPECT_FALSE(enabled(c.id + ".plus"));
        EXPECT_TRUE(enabled(c.id + ".minus"));
        for (int v = c.maximum; v > c.minimum; --v)
            test_support::click(control<QWidget>(page, c.id + ".minus"));
        EXPECT_EQ(shownText(c.id + ".v"), QString::number(c.minimum));
        EXPECT_FALSE(enabled(c.id + ".minus"));
        EXPECT_TRUE(enabled(c.id + ".plus"));
    }
    // Copies are back at their starting 1, but feed is now 0 instead of 4.
    EXPECT_EQ(shownText("set.dirty"), "There are unsaved changes");
    EXPECT_TRUE(enabled("set.save"));
}

TEST_F(SettingsPageTest, SaveWritesEveryFieldAndTheNextVisitShowsThem)
{
    REQUIRE_CUPS();
    // The page is not used to edit these values here. They are set to recognisable ones first, so
    // a Save that replaced them with something else would show below.
    ScannerSettings::setBroadcastEnabled(false);
    ScannerSettings::setCustomAction("com.shop.SCAN");
    ScannerSettings::setCustomExtra("code");
    openPage();
    choosePrinter(otherQueue);
    EXPECT_EQ(shownText("set.curName"), otherQueue);
    EXPECT_EQ(selectedRows(), QStringList{"set.prn.WIN:" + otherQueue});
    pick("set.paper", 0);
    // Each option is moved off its default, so a default cannot pass for a saved value: copies 1
    // to 3, feed 4 to 3, cut on to off, direct off to on.
    test_support::click(control<QWidget>(page, "set.copies.plus"));
    test_support::click(control<QWidget>(page, "set.copies.plus"));
    test_support::click(control<QWidget>(page, "set.feed.minus"));
    test_support::click(control<QAbstractButton>(page, "set.cut"));
    pick("set.raster", 1);
    test_support::click(control<QAbstractButton>(page, "set.direct"));
    auto *footer = control<QPlainTextEdit>(page, "set.footer");
    footer->setFocus();
    QTest::keyClicks(footer, "Thank you");
    QTest::keyClick(footer, Qt::Key_Return);
    QTest::keyClicks(footer, "Tel 0501234567");
    pick("set.sheet", 2);
    // The third entry depends on the queues this computer has, so its name is read from the screen
    // and not written into the test.
    const QString sheetName = sheetShown();
    EXPECT_EQ(PrinterSettings::defaultMac(), "") << "nothing is stored before Save";

    saveAndSeeMessage();
    EXPECT_EQ(shownText("set.dirty"), "");
    EXPECT_FALSE(enabled("set.save"));
    EXPECT_EQ(PrinterSettings::defaultMac(), "WIN:" + otherQueue);
    EXPECT_EQ(PrinterSettings::defaultName(), otherQueue);
    // The first paper entry, 58 mm, is stored as 384 dots.
    EXPECT_EQ(PrinterSettings::widthDots(), 384);
    EXPECT_EQ(PrinterSettings::copies(), 3);
    EXPECT_EQ(PrinterSettings::feedLines(), 3);
    EXPECT_TRUE(PrinterSettings::feedSaved());
    EXPECT_FALSE(PrinterSettings::cutPaper());
    EXPECT_EQ(PrinterSettings::rasterMode(), 1);
    EXPECT_TRUE(PrinterSettings::printDirect());
    EXPECT_EQ(PrinterSettings::footerText(), "Thank you\nTel 0501234567");
    EXPECT_EQ(PrinterSettings::sheetPrinter(), sheetName);
    EXPECT_FALSE(ScannerSettings::broadcastEnabled()) << "the scanner options are written back as read";
    EXPECT_EQ(ScannerSettings::customAction(), "com.shop.SCAN");
    EXPECT_EQ(ScannerSettings::customExtra(), "code");

    leave();
    EXPECT_TRUE(page.isNull());
    // This is a new page object, so what it shows comes from the stored settings and not from the
    // earlier widgets.
    openPage();
    EXPECT_EQ(shownText("set.curName"), otherQueue);
    EXPECT_EQ(shownText("set.curKind"), QString::fromUtf8("Installed printer (thermal, silent direct send) · 58 mm paper"));
    EXPECT_EQ(selectedRows(), QStringList{"set.prn.WIN:" + otherQueue});
    EXPECT_EQ(control<PickBox>(page, "set.paper")->shownText(), "58 mm (Sunmi V2 and similar)");
    EXPECT_EQ(shownText("set.copies.v"), "3");
    EXPECT_EQ(shownText("set.feed.v"), "3");
    EXPECT_FALSE(checked("set.cut"));
    EXPECT_EQ(control<PickBox>(page, "set.raster")->shownText(), "Compatible (ESC *)");
    EXPECT_TRUE(checked("set.direct"));
    EXPECT_EQ(footerShown(), "Thank you\nTel 0501234567");
    EXPECT_EQ(sheetShown(), sheetName);
    EXPECT_FALSE(enabled("set.save")) << "what was loaded is not a change";
    EXPECT_TRUE(enabled("set.test"));
}

TEST_F(SettingsPageTest, LeavingWithChangesAsksAndNoKeepsThemWhileYesStoresNothing)
{
    openPage();
    leave();
    EXPECT_TRUE(page.isNull()) << "leaving without changes closes at once";

    openPage();
    test_support::click(control<QWidget>(page, "set.copies.plus"));
    // Answering No must leave the same page object alive with its working copy, so the next leave
    // asks again.
    leave(false);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(dialogs().asked().back().body, "There are unsaved changes, leave the settings?");
    EXPECT_EQ(dialogs().asked().back().title, "Settings");
    EXPECT_EQ(shownText("set.copies.v"), "2") << "No keeps the page and its changes";
    EXPECT_TRUE(page->state().dirty);

    leave(true);
    EXPECT_TRUE(page.isNull());
    // The working copy had reached 2; the stored value is still the default 1.
    EXPECT_EQ(PrinterSettings::copies(), 1);
    EXPECT_TRUE(opened->wait()) << "whoever opened the page hears it closed";
}

TEST_F(SettingsPageTest, TheTestPrintSendsTheSavedSettingsToTheQueueOrSaysWhyNot)
{
    REQUIRE_CUPS();
    openPage();
    choosePrinter(testQueue);
    test_support::click(control<QWidget>(page, "set.copies.plus"));
    // The button is enabled while changes are unsaved, but the click then only asks for a save.
    ASSERT_TRUE(enabled("set.test"));
    test_support::click(control<QWidget>(page, "set.test"));
    const auto first = message();
    EXPECT_EQ(first.second, "Save the settings first, then run the test print");

    saveAndSeeMessage();
    // The expected job is built from the settings just saved: 80 mm paper as 576 dots, copies 1
    // plus 1, cut on, feed 4 and raster mode 0. A saved setting that the page did not use would
    // change the bytes.
    const Capture drawn = runTask(TestReceipt::draw(576, testQueue, 2));
    const QByteArray expected = EscPosJob::build(drawn.rgba, drawn.width, drawn.height, 2, true, 4, 0);
    // The capture is created before the click so that the job cannot get ahead of it.
    CupsCapture capture;
    test_support::click(control<QWidget>(page, "set.test"));
    const auto sent = message();
    EXPECT_EQ(sent.first, "Settings");
    EXPECT_EQ(sent.second, "The test receipt was sent to " + testQueue);
    EXPECT_TRUE(capture.arrived(expected)) << "other jobs: " << capture.others().toStdString();
    EXPECT_FALSE(page->state().busy);

    choosePrinter(offlineQueue);
    // Without this save the click would end in the reminder to save and never reach the offline
    // queue.
    saveAndSeeMessage();
    test_support::click(control<QWidget>(page, "set.test"));
    const auto refused = message();
    EXPECT_EQ(refused.first, "Error");
    EXPECT_EQ(refused.second, "The test print failed: SpoolError(offline, " + offlineQueue + ", )");
    EXPECT_FALSE(page->state().busy);
    EXPECT_TRUE(enabled("set.test")) << "the page stays usable";
}

TEST_F(SettingsPageTest, PrintersWindowsNoLongerListsAreNamedAsUnavailable)
{
    // Stored before the page opens, because the page reads the settings while it loads.
    PrinterSettings::setDefaultMac("WIN:Old counter");
    PrinterSettings::setDefaultName("Old counter");
    PrinterSettings::setSheetPrinter("Old office");
    openPage();
    EXPECT_EQ(shownText("set.curName"), "Old counter (not available now)");
    // Not even the row for no receipt printer is selected, since a printer is still stored. Save
    // stays disabled too: a missing printer is not a change.
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(sheetShown(), "Old office (not available now)");
    EXPECT_FALSE(enabled("set.save"));
}

TEST_F(SettingsPageTest, Pictures)
{
    REQUIRE_CUPS();
    for (const char *lang : {"ar", "en"}) {
        SCOPED_TRACE(lang);
        useLang(lang);
        openPage();
        choosePrinter(testQueue);
        savePicture("shell", "settings");
        auto *list = control<QScrollArea>(page, "set.list");
        // The options lie below the printer list, so the second picture is taken from the bottom
        // of the scroll area.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        savePicture("shell", "settings-options");
        // Choosing a printer made the page dirty, so leaving asks; Yes drops the choice and the
        // next language starts from the same stored settings.
        leave(true);
    }
}

TEST_F(SettingsPageTest, RefreshingTheListKeepsTheWorkingCopy)
{
    REQUIRE_CUPS();
    openPage();
    choosePrinter(otherQueue);
    click("set.refresh");
    ASSERT_TRUE(waitUntil([this] { return !page->state().busy; }));
    EXPECT_EQ(selectedRows(), QStringList{"set.prn.WIN:" + otherQueue});
    // The extra row is the one for no receipt printer, which is not in the printers list. Old rows
    // left behind by the rebuild would push the count higher.
    EXPECT_EQ(page->findChildren<PrinterRow *>().size(), page->state().printers.size() + 1) << "one row each, once";
    EXPECT_TRUE(page->state().dirty);
    choosePrinter(testQueue);
    EXPECT_EQ(selectedRows(), QStringList{"set.prn.WIN:" + testQueue}) << "the rebuilt rows answer taps";
}
