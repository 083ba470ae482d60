/*
 * Tests the stock count screen, where scans, typed codes and picked items become lines that are
 * stored on the device as they are made. The tests drive the page and then compare three places:
 * what the page shows, what LocalStore holds for store 1, and what the server received. Applying
 * the count goes through a question, then a request or, offline, a queued operation, and takes off
 * the stored count only what was sent. Several tests step into the time between two of these
 * stages by delaying the server's answer, closing the page or breaking the database file. The
 * stored count outlives the page, so tests that open it repeatedly clear the count between rounds.
 */
#include "ui/pages/stock/StockCountPage.h"

#include "core/Crash.h"
#include "data/LocalStore.h"
#include "scan/ScanTargets.h"
#include "support/CountLines.h"
#include "support/FakeClock.h"
#include "support/ScreenLook.h"
#include "support/TempHome.h"
#include "support/Widgets.h"
#include "ui/CountChip.h"
#include "ui/DataRepairDialog.h"
#include "ui/Desk.h"
#include "ui/FileReveal.h"
#include "ui/GreenButton.h"
#include "ui/IcText.h"
#include "ui/KitButton.h"
#include "ui/PageStack.h"
#include "ui/PickBox.h"
#include "ui_kit/C.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockCountDelegate.h"
#include "ui/pages/stock/StockCountView.h"
#include "ui/pages/stock/StockNav.h"
#include "ui/widgets.h"
#include "ui/pages/stock/StockSession.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Notes the files the file manager was asked to show.
class NotedReveal : public FileReveal {
public:
    QStringList shown;
    QCoro::Task<bool> reveal(QString path) override
    {
        // Records the path and reports success, so no file manager is opened during a test.
        shown << path;
        co_return true;
    }
};

class StockCountPageTest : public StockScreenTest {
protected:
    void SetUp() override
    {
        StockScreenTest::SetUp();
        // The desk and the fixture share this object, so a test can read afterwards what the page
        // asked to show.
        Desk::useRevealForTest(reveal);
    }

    void openCount()
    {
        page = show(new StockCountPage);
        // Typing in a field and leaving it needs the keyboard focus of an active window.
        QApplication::setActiveWindow(page->window());
        // balWid names the store whose balances have been read. Waiting for store 1 keeps a late
        // balance answer from changing the lines in the middle of a test.
        ASSERT_TRUE(waitUntil([this] { return page->state().ready && page->state().balWid == 1; }));
    }

    // A scanner reading the code, a while after the previous one.
    void scan(const QString &code)
    {
        // Puts the readings a second apart on the test's clock however fast the test runs, so a
        // repeated code counts as a new reading.
        clock.advance(1s);
        // Waits for the delivery to finish. True does not mean that a line was added: a scan
        // ignored because another page is on top is expected to return true as well.
        EXPECT_TRUE(runTask(ScanTargets::deliver(code)));
    }

    void typeCode(const QString &code)
    {
        auto *search = control<QLineEdit>(page, "jr.search");
        // Cleared first because the search text stays while the pick list is open, and new keys
        // would be added to it.
        search->clear();
        QTest::keyClicks(search, code);
        QTest::keyClick(search, Qt::Key_Return);
    }

    // A count of a few lines, one of them with a cached balance, as the user sees it.
    void picture(const char *lang)
    {
        // The language is set before the page is created, so its texts are built in it.
        useLang(lang);
        openCount();
        for (const char *code : {"IT-1001", "IT-1002", "IT-1005", "IT-1009"})
            scan(code);
        // A repeated code raises its line instead of adding one: five scans, four lines.
        scan("IT-1002");
        ASSERT_TRUE(waitUntil([this] { return stored().size() == 4; }));
        savePicture("stock", "count");
    }

    StockCountView *lines() { return control<StockCountView>(page, "jr.list"); }
    // The line's open quantity box, else opened as a user does: scrolled to and clicked.
    QLineEdit *qty(qint64 mid)
    {
        // The painted cell and the real edit box share this key, so one string finds either.
        const QString key = QStringLiteral("jr.qty.%1").arg(mid);
        if (QLineEdit *open = openQty(key))
            return open;
        // A line out of view has no place to click, so the view scrolls first. A rectangle that is
        // still empty means there is no such line, and the caller gets null.
        lines()->scrollToKey(key);
        const QRect box = lines()->rectOf(key);
        if (box.isEmpty())
            return nullptr;
        // Clicking the painted cell is what builds the edit box, hence the second lookup.
        QTest::mouseClick(lines()->viewport(), Qt::LeftButton, {}, box.center());
        return openQty(key);
    }
    QLineEdit *openQty(const QString &key)
    {
        // A closed box may linger under the same name until its deletion runs, so only a visible
        // one counts as open.
        for (QLineEdit *box : page->findChildren<QLineEdit *>(key))
            if (box->isVisible())
                return box;
        return nullptr;
    }
    // What the line's quantity box shows, painted or open; empty without the line.
    std::optional<QString> shownQty(qint64 mid)
    {
        // Reads the cell without clicking it, so looking at a quantity does not open or move the
        // edit box as qty() may.
        const QList<LineCell> cells = lines()->cellsOf(mid);
        if (cells.isEmpty())
            return std::nullopt;
        return cells[StockCountDelegate::Qty].field;
    }
    // Read from the database, not from the page, so it still works after the page is closed.
    QList<CountLine> stored() { return runTask(LocalStore::countLines(AppSession::scope(), 1)); }
    QString shownText(const char *id) { return control<IcText>(page, id)->source(); }

    FakeClock clock;
    std::shared_ptr<NotedReveal> reveal = std::make_shared<NotedReveal>();
    QPointer<StockCountPage> page;
};

}

TEST_F(StockCountPageTest, ScansAndTypedCodesMakeLinesWhoseQuantitiesAreEditedInPlace)
{
    openCount();
    EXPECT_TRUE(control<QWidget>(page, "jr.empty")->isVisible());
    scan("IT-1001");
    scan("IT-1001");
    // The code is typed in small letters and must find the same item as IT-1002.
    typeCode("it-1002");
    ASSERT_TRUE(waitUntil([this] { return stored().size() == 2; }));
    EXPECT_EQ(shownQty(1001), "2");
    EXPECT_EQ(shownQty(1002), "1");
    EXPECT_TRUE(control<QLineEdit>(page, "jr.search")->text().isEmpty()) << "ready for the next code";
    ASSERT_NE(openQty("jr.qty.1002"), nullptr) << "the line just counted holds the box for the next figure";
    EXPECT_EQ(openQty("jr.qty.1002")->text(), "1");
    EXPECT_EQ(openQty("jr.qty.1001"), nullptr) << "one box open at a time";

    test_support::click(qty(1002));
    // The box is looked up again for each step instead of being kept, since a box can be replaced
    // when the lines change.
    qty(1002)->selectAll();
    QTest::keyClicks(qty(1002), "5");
    QTest::keyClick(qty(1002), Qt::Key_Return);
    // Lines keep the order in which they were added, so index 1 is item 1002. The total below is 2
    // + 5 = 7.
    ASSERT_TRUE(waitUntil([this] { return stored().size() == 2 && stored()[1].qty == 5; }));
    EXPECT_EQ(shownText("jr.footcount"), "Lines: 2");
    EXPECT_EQ(shownText("jr.footqty"), "Total counted: 7.00");
    EXPECT_EQ(control<CountChip>(page, "jr.chip")->text(), "2");
}

TEST_F(StockCountPageTest, AScanWhileTheLinesQuantityIsBeingTypedAddsToTheTypedValue)
{
    // Ways a user leaves the field: the focus really moves, or the field goes with the screen.
    const struct {
        const char *how;
        std::function<bool()> leave;
    } leaves[] = {
        {"Tab",
         [] {
             tabAway();
             return true;
         }},
        {"a click on the search box", [this] { return clickThrough(control<QLineEdit>(page, "jr.search")); }},
        {"the header's back", [this] { return clickThrough(control<QWidget>(page, "back")); }},
    };
    for (const auto &c : leaves) {
        // Each way of leaving gets a page of its own, because the last one closes it.
        openCount();
        scan("IT-1001");
        ASSERT_TRUE(waitUntil([this] { return qty(1001) != nullptr; })) << c.how;
        // The 7 is typed but not yet committed. The next scan must start from it and give 8;
        // starting from the stored 1 would give 2.
        ASSERT_TRUE(typeOverInto(qty(1001), "7")) << c.how;
        scan("IT-1001");
        EXPECT_EQ(qty(1001)->text(), "8") << c.how;
        ASSERT_TRUE(waitUntil([this] { return !stored().isEmpty() && stored()[0].qty == 8; })) << c.how;
        // A QPointer because going back deletes the page and the box with it; a null field counts
        // as left.
        QPointer<QLineEdit> field = qty(1001);
        ASSERT_TRUE(c.leave()) << c.how;
        ASSERT_TRUE(waitUntil([&] { return !field || !field->hasFocus(); })) << c.how;
        ASSERT_TRUE(waitUntil([this] { return !page || !page->state().busy; })) << c.how;
        // Lets the events queued by leaving the field run, so a late write of the old 7 would be
        // caught by the check below.
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(stored()[0].qty, 8) << "leaving by " << c.how << " put the typed 7 back";
        // Going back has already closed the page; after the other two ways it is closed here.
        if (page) {
            widgets::pop(page);
            flushDeletes();
        }
        // The count stays on the device without the page, so the next round would otherwise begin
        // with 8.
        runTask(LocalStore::clearCount(AppSession::scope(), 1));
    }
}

TEST_F(StockCountPageTest, ThePickListAddsRowsStaysOpenAndTheFirstBackReturnsToTheCount)
{
    openCount();
    // IT-100 is only the beginning of several codes, so instead of adding a line it opens the list
    // of matches.
    typeCode("IT-100");
    ASSERT_TRUE(waitUntil([this] { return page->state().picking && !page->state().busy; }));
    EXPECT_EQ(control<QLineEdit>(page, "jr.search")->text(), "IT-100") << "the search text stays";
    auto *list = control<GridList>(page, "jr.picklist");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(control<KitButton>(page, "jr.pickbtn")->text(), QString::fromUtf8("‹ Back to the count (0)"));
    // Lets pending layout and paint events finish before the picture is taken.
    QCoreApplication::processEvents();
    savePicture("stock", "count-pick");
    ASSERT_TRUE(tapRow(list, "jr.pick.1003"));
    ASSERT_TRUE(waitUntil([this] { return stored().size() == 1; }));
    EXPECT_TRUE(page->state().picking) << "several items can be added in a row";
    EXPECT_EQ(control<KitButton>(page, "jr.pickbtn")->text(), QString::fromUtf8("‹ Back to the count (1)"));

    // The page uses the first back itself to leave the list. Only with no list open does back
    // close the screen.
    page->back();
    EXPECT_FALSE(page->state().picking);
    EXPECT_TRUE(control<QWidget>(page, "jr.list")->isVisible());
    EXPECT_EQ(control<KitButton>(page, "jr.pickbtn")->text(), "Pick items");

    typeCode("no such item at all");
    const auto said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->body, "No item matches this code or name");
    page->back();
    // The page is deleted later, not at once, so the pointer turns null only after the pending
    // deletions have run.
    flushDeletes();
    EXPECT_TRUE(page.isNull()) << "the second back closes the screen";
}

TEST_F(StockCountPageTest, AScanIsIgnoredWhileAnotherPageStandsAboveTheCount)
{
    openCount();
    auto *above = show(new QWidget);
    scan("IT-1001");
    EXPECT_TRUE(stored().isEmpty());
    widgets::pop(above);
    // The count accepts scans only while it is the current page, so the second scan must wait
    // until the page above has gone.
    ASSERT_TRUE(waitUntil([this] { return PageStack::isCurrent(page); }));
    scan("IT-1002");
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(StockCountPageTest, ApplyPressedTwiceAsksOnceSendsOnceAndEmptiesTheCount)
{
    openCount();
    scan("IT-1001");
    scan("IT-1002");
    auto *apply = control<GreenButton>(page, "jr.apply");
    test_support::click(apply);
    // Both clicks come before the question is answered, so the second one meets an apply that is
    // already under way.
    test_support::click(apply);
    const auto asked = reply(true);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, "Warning");
    EXPECT_FALSE(apply->isEnabled()) << "disabled until the apply has finished";
    EXPECT_TRUE(control<QWidget>(page, "jr.export")->isEnabled());
    const auto done = reply();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, "Done");
    EXPECT_EQ(done->body, QString::fromUtf8("تم الحفظ")) << "the server's message";
    // One question and one result. A second apply would have added dialogs of its own.
    EXPECT_EQ(dialogs().asked().size(), 2) << "one question, one answer";
    EXPECT_EQ(server.countOf("Mobile/StockCountSave"), 1);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(page->state().lines.isEmpty());
    EXPECT_TRUE(waitUntil([apply] { return apply->isEnabled(); }));
    EXPECT_TRUE(control<QWidget>(page, "jr.empty")->isVisible());
}

TEST_F(StockCountPageTest, DecliningTheApplyLeavesTheCountAndAnOfflineApplyIsQueued)
{
    openCount();
    scan("IT-1001");
    auto *apply = control<GreenButton>(page, "jr.apply");
    test_support::click(apply);
    ASSERT_TRUE(reply(false));
    // applying covers the time of the question too, so declining must end it before the button can
    // be used again.
    ASSERT_TRUE(waitUntil([this] { return !page->state().applying; }));
    EXPECT_FALSE(page->state().busy);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(server.countOf("Mobile/StockCountSave"), 0);

    AppSession::setOffline(true);
    test_support::click(apply);
    ASSERT_TRUE(reply(true));
    const auto done = reply();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->body, L::t("jr.applyQueued"));
    // The count is emptied although nothing was sent, because its lines have moved into the queued
    // operation read below.
    EXPECT_TRUE(stored().isEmpty());
    const QList<PendingOp> ops = runTask(LocalStore::pending(AppSession::scope()));
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "stockcount");
    EXPECT_EQ(server.countOf("Mobile/StockCountSave"), 0);
}

TEST_F(StockCountPageTest, ADatabaseThatCannotBeReadWhenTheApplyIsQueuedOffersTheRepairWithItsCause)
{
    openCount();
    scan("IT-1001");
    // Offline the apply is written to the device's queue, which is how it comes to meet the broken
    // database.
    AppSession::setOffline(true);
    // Closed before the file is overwritten, so the next use has to open the file again and finds
    // 8192 bytes that are no database.
    LocalStore::close();
    QFile file(LocalStore::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();

    test_support::click(control<GreenButton>(page, "jr.apply"));
    ASSERT_TRUE(reply(true));
    DataRepairDialog *repair = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (repair = openDialog<DataRepairDialog>()); }));
    auto *cause = repair->findChild<QWidget *>("repair.cause");
    ASSERT_NE(cause, nullptr);
    EXPECT_TRUE(cause->isVisible());
    // The one dialog counted is the apply question.
    EXPECT_EQ(dialogs().asked().size(), 1) << "the repair stands in place of a message";
    ASSERT_TRUE(test_support::click("repair.close"));
    EXPECT_TRUE(waitUntil([this] { return !page->state().busy; }));
}

TEST_F(StockCountPageTest, TheCountIsClearedWhenTheApplySucceedsAfterTheScreenWasClosed)
{
    openCount();
    scan("IT-1001");
    // The delay leaves time to close the page between the request and its answer.
    server.script("Mobile/StockCountSave", fake::Answer::delayed(600));
    test_support::click(control<GreenButton>(page, "jr.apply"));
    ASSERT_TRUE(reply(true));
    ASSERT_TRUE(waitUntil([this] { return page->state().busy; }));
    page->back();
    // Really deletes the page now, so the rest of the apply has to run without it.
    flushDeletes();
    ASSERT_TRUE(page.isNull());
    ASSERT_TRUE(waitUntil([this] { return server.countOf("Mobile/StockCountSave") == 1 && stored().isEmpty(); }));
    EXPECT_EQ(dialogs().asked().size(), 1) << "no message on a closed screen";
}

// What is scanned while the server takes its time with the apply is not what was sent: it
// stays counted, and the message says so.
TEST_F(StockCountPageTest, LinesScannedWhileTheApplyWaitsStayAndTheMessageSaysSo)
{
    openCount();
    scan("IT-1001");
    scan("IT-1001");
    scan("IT-1002");
    ASSERT_TRUE(waitUntil([this] { return stored().size() == 2; }));
    server.script("Mobile/StockCountSave", fake::Answer::delayed(1500));
    test_support::click(control<GreenButton>(page, "jr.apply"));
    ASSERT_TRUE(reply(true));
    // Once the request has arrived its lines are fixed, so the scans below cannot be part of it.
    ASSERT_TRUE(waitUntil([this] { return server.countOf("Mobile/StockCountSave") == 1; }));
    scan("IT-1001");
    scan("IT-1005");
    ASSERT_TRUE(waitUntil([this] { return stored().size() == 3; }));
    const auto done = reply();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, "Done");
    EXPECT_TRUE(done->body.startsWith(QString::fromUtf8("تم الحفظ"))) << done->body.toStdString();
    // The 2 counts lines kept, not pieces: 1001 and 1005.
    EXPECT_TRUE(done->body.contains(L::f("jr.applyKept", {2}))) << done->body.toStdString();

    const QJsonArray sent = server.requestsTo("Mobile/StockCountSave").front().json()["Lines"].toArray();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject()["Qty"].toDouble(), 2);
    const QList<CountLine> left = stored();
    // Worked through: 1001 was sent with 2 and raised to 3, so 1 is left; 1002 was sent with 1 and
    // nothing is left; 1005 was never sent and keeps its 1.
    ASSERT_EQ(left.size(), 2) << "the sent item 1002 is gone; 1001 raised and 1005 added stay";
    EXPECT_EQ(left[0].mid, 1001);
    EXPECT_DOUBLE_EQ(left[0].qty, 1) << "cleared by what was sent of it, not wholly";
    EXPECT_EQ(left[1].mid, 1005);
    EXPECT_DOUBLE_EQ(left[1].qty, 1);
    ASSERT_EQ(page->state().lines.size(), 2);
    EXPECT_EQ(shownQty(1001), "1");
    EXPECT_EQ(shownQty(1002), std::nullopt);
}

// A database that cannot be read while a line is added, raised by a scan or typed takes the
// repair road; the busy overlay ends and the field shows what is stored.
TEST_F(StockCountPageTest, ADatabaseFailureWhileALineIsAddedOrTypedOffersTheRepairAndShowsWhatIsStored)
{
    openCount();
    scan("IT-1001");
    ASSERT_TRUE(waitUntil([this] { return stored().size() == 1; }));
    const QString path = LocalStore::filePath();
    const auto breakStore = [&] {
        // Closing comes first, so the copy is taken from a file no longer in use and the next read
        // must open the broken one.
        LocalStore::close();
        ASSERT_TRUE(QFile::copy(path, path + ".good"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
    };
    const auto mendStore = [&] {
        // The store may have opened the broken file meanwhile, so it is closed again. The broken
        // file is removed before the rename because QFile::rename does not replace an existing
        // file, and the rename also frees the .good name for the next round.
        LocalStore::close();
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(path + ".good", path));
    };
    // A scan ends once its failure is shown: it is waited for after the repair has closed.
    std::optional<QCoro::Task<bool>> scanning;
    const auto scanLater = [&](const QString &code) {
        clock.advance(1s);
        // Started without waiting: the delivery ends only after the repair dialog is closed, so
        // waiting here would keep the test from ever closing it.
        scanning.emplace(ScanTargets::deliver(code));
    };
    const struct {
        const char *what;
        std::function<void()> act;
    } cases[] = {
        {"a new line by scan", [&] { scanLater("IT-1002"); }},
        {"a line raised by scan", [&] { scanLater("IT-1001"); }},
        {"a quantity typed",
         [&] {
             test_support::click(qty(1001));
             qty(1001)->selectAll();
             QTest::keyClicks(qty(1001), "5");
             QTest::keyClick(qty(1001), Qt::Key_Return);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Broken only after the line is stored and shown, so the failure is met by the action and
        // not by opening the page.
        breakStore();
        c.act();
        DataRepairDialog *repair = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (repair = openDialog<DataRepairDialog>()); }));
        EXPECT_TRUE(repair->findChild<QWidget *>("repair.cause")->isVisible());
        // The busy state must be over while the repair is still open, else its overlay would cover
        // the page.
        EXPECT_FALSE(page->state().busy);
        ASSERT_TRUE(test_support::click("repair.close"));
        ASSERT_TRUE(waitUntil([] { return !openDialog<DataRepairDialog>(); }));
        // The typed case starts no scan. Resetting after the wait keeps a finished task from being
        // awaited again in that round.
        if (scanning) {
            runTask(std::move(*scanning));
            scanning.reset();
        }
        // Still one line with quantity 1: the new item was not added, and neither the raised nor
        // the typed quantity stays on the screen.
        EXPECT_EQ(page->state().lines.size(), 1);
        EXPECT_EQ(shownQty(1001), "1") << "the field shows the stored quantity";
        // The file is put back before stored() is called, as that reads the same database.
        mendStore();
        ASSERT_EQ(stored().size(), 1);
        EXPECT_DOUBLE_EQ(stored()[0].qty, 1);
    }
}

TEST_F(StockCountPageTest, ExportWritesTheWorkbookUnderItsNameAndShowsIt)
{
    // Created before the page so that the export goes into this temporary home.
    const TempHome home;
    // The file name is made from this time and the store: store 1 on 5 March 2025 at 9:07 gives
    // W1_20250305_0907.
    clock.set(QDateTime(QDate(2025, 3, 5), QTime(9, 7)));
    openCount();
    // An empty count gives a message instead of a workbook.
    test_support::click(control<QWidget>(page, "jr.export"));
    const auto empty = reply();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->body, "There are no counted items");

    scan("IT-1001");
    test_support::click(control<QWidget>(page, "jr.export"));
    const QString path = home.exportFolder() + "/Jard_W1_20250305_0907.xlsx";
    ASSERT_TRUE(waitUntil([&] { return !reveal->shown.isEmpty(); }));
    EXPECT_EQ(reveal->shown, QStringList{path});
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(stored().size(), 1) << "an export changes nothing on the device";
}

TEST_F(StockCountPageTest, BalancesReadOfflineAreMarkedAsCachedAndANegativeOneIsInTheDangerColour)
{
    openCount();
    scan("IT-1001");
    ASSERT_TRUE(waitUntil([this] { return shownQty(1001).has_value(); }));
    const auto balanceShown = [this] {
        const QList<LineCell> cells = lines()->cellsOf(1001);
        // An empty text while the line is not there lets the waits below ask again instead of
        // reading past the end.
        return cells.isEmpty() ? GridText{} : cells[StockCountDelegate::Balance].texts[0];
    };
    EXPECT_EQ(balanceShown().text, "-20.00");
    EXPECT_EQ(balanceShown().style.color, C::danger());

    AppSession::setOffline(true);
    auto *store = control<PickBox>(page, "jr.store");
    // Balances are read when the store changes, so going to store 2 and back makes the page read
    // store 1 again, now offline.
    emit store->activated(1);
    // Wait for store 2 before going back; otherwise balWid could still be 1 from before and the
    // next wait would prove nothing.
    ASSERT_TRUE(waitUntil([this] { return page->state().balWid == 2; }));
    emit store->activated(0);
    ASSERT_TRUE(waitUntil([this] { return page->state().balWid == 1 && !stored()[0].balanceLive; }));
    ASSERT_TRUE(waitUntil([&] { return balanceShown().text == QString::fromUtf8("≈-20.00"); }));
    EXPECT_EQ(stored().size(), 1) << "switching back shows the first store's count unchanged";
}

// Only the rows in view are painted and one quantity box is built, whatever the count's length.
TEST_F(StockCountPageTest, ACountOfTwoThousandLinesIsTypedIntoScannedAndAppliedWithOneQuantityBox)
{
    // Seeded before the page opens, so the page loads the lines as an existing count. The ids run
    // from 50001 to 52000, which puts item 51500 at index 1499.
    seedCount(AppSession::scope(), 1, 2000, 50001);
    openCount();
    ASSERT_TRUE(waitUntil([this] { return page->state().lines.size() == 2000 && !page->state().busy; }));
    EXPECT_EQ(shownText("jr.footcount"), "Lines: 2000");
    EXPECT_EQ(page->findChildren<QLineEdit *>().size(), 1) << "the search box alone until a line is typed into";

    // This line is far below the visible rows, so the helper has to scroll to it before it can
    // open its box.
    QLineEdit *far = qty(51500);
    ASSERT_NE(far, nullptr);
    ASSERT_TRUE(typeOverInto(far, "12"));
    tabAway();
    ASSERT_TRUE(waitUntil([this] { return stored()[1499].qty == 12; }));
    EXPECT_EQ(shownQty(51500), "12");

    scan("IT-1001");
    ASSERT_TRUE(waitUntil([this] { return stored().size() == 2001; }));
    EXPECT_FALSE(lines()->rectOf("jr.line.1001").isEmpty()) << "the line scanned is scrolled into view";
    ASSERT_NE(openQty("jr.qty.1001"), nullptr);
    EXPECT_EQ(openQty("jr.qty.1001")->text(), "1");
    // The box of item 51500 is closed but waits for its deletion. After this only the search box
    // and the one open quantity box remain.
    flushDeletes();
    EXPECT_EQ(page->findChildren<QLineEdit *>().size(), 2);

    test_support::click(control<GreenButton>(page, "jr.apply"));
    const auto asked = reply(true);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->body.contains("2001")) << asked->body.toStdString();
    const auto done = reply();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, "Done");
    const QJsonArray sent = server.requestsTo("Mobile/StockCountSave").front().json()["Lines"].toArray();
    ASSERT_EQ(sent.size(), 2001);
    EXPECT_EQ(sent[1499].toObject()["Mid"].toInteger(), 51500);
    EXPECT_EQ(sent[1499].toObject()["Qty"].toDouble(), 12);
    // The scanned item was added after the seeded lines, so it is last, at index 2000.
    EXPECT_EQ(sent[2000].toObject()["Mid"].toInteger(), 1001);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(waitUntil([this] { return control<QWidget>(page, "jr.empty")->isVisible(); }));
    EXPECT_EQ(shownQty(51500), std::nullopt);
}

// A quantity typed into a line while the apply waits on the server is kept: committed as the
// box is left before the answer, or still in the box when the answer comes.
TEST_F(StockCountPageTest, AQuantityTypedWhileTheApplyWaitsIsKept)
{
    // Both rounds end with the same stored line; they differ in whether the 9 is committed before
    // or after the answer.
    for (const bool leftBeforeTheAnswer : {true, false}) {
        SCOPED_TRACE(leftBeforeTheAnswer);
        openCount();
        scan("IT-1001");
        scan("IT-1002");
        ASSERT_TRUE(waitUntil([this] { return stored().size() == 2; }));
        server.script("Mobile/StockCountSave", fake::Answer::delayed(1500));
        test_support::click(control<GreenButton>(page, "jr.apply"));
        ASSERT_TRUE(reply(true));
        ASSERT_TRUE(waitUntil([this] { return server.countOf("Mobile/StockCountSave") == 1; }));
        // Scanned after the request has arrived, so nothing of this line was sent and the answer
        // must not take anything off it.
        scan("IT-1005");
        ASSERT_TRUE(waitUntil([this] { return stored().size() == 3; }));
        QLineEdit *box = qty(1005);
        ASSERT_TRUE(typeOverInto(box, "9"));
        if (leftBeforeTheAnswer) {
            tabAway();
            ASSERT_TRUE(waitUntil([this] { return stored().size() == 3 && stored()[2].qty == 9; }));
        }
        const auto done = reply();
        ASSERT_TRUE(done);
        EXPECT_EQ(done->title, "Done");
        EXPECT_EQ(shownQty(1005), "9");
        // The answer redraws the lines while this box is in use. The same box must survive with
        // its text and focus, and leaving it then commits the 9.
        if (!leftBeforeTheAnswer) {
            EXPECT_EQ(box->text(), "9") << "the box still holds what is being typed";
            EXPECT_TRUE(box->hasFocus());
            tabAway();
        }
        // 1001 and 1002 were sent whole and are gone, so the typed line is the only one left.
        ASSERT_TRUE(waitUntil([this] { return stored().size() == 1 && stored()[0].qty == 9; }));
        EXPECT_EQ(stored()[0].mid, 1005);
        server.clearScripts();
        widgets::pop(page);
        flushDeletes();
        // The next round waits for a count of exactly one save, which the request of this round
        // would meet too early.
        server.clearRequests();
        runTask(LocalStore::clearCount(AppSession::scope(), 1));
    }
}

TEST_F(StockCountPageTest, PictureInArabic) { picture("ar"); }

TEST_F(StockCountPageTest, PictureInEnglish) { picture("en"); }

TEST_F(StockCountPageTest, PickListPictureInArabic)
{
    useLang("ar");
    openCount();
    typeCode("IT-100");
    // The picture needs the list with its matches, so the search must have ended as well as the
    // list being open.
    ASSERT_TRUE(waitUntil([this] { return page->state().picking && !page->state().busy; }));
    QCoreApplication::processEvents();
    savePicture("stock", "count-pick");
}
