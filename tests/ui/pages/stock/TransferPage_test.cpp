/*
 * Drives the transfer screen through its own widgets over a fake server and checks what is shown,
 * what is asked and what is sent. A test opens the page as a new transfer or as an existing
 * document, waits for its load, then clicks, types or scans and reads the result from the page's
 * state, the controls and the recorded requests. Messages are answered through reply(), which
 * hands back what was asked so that the wording can be compared. The page is held by a pointer
 * that turns null on deletion, so a closed screen can be checked only after flushDeletes() has run
 * the deferred deletes.
 */
#include "ui/pages/stock/TransferPage.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "data/LocalStore.h"
#include "scan/ScanTargets.h"
#include "support/FakeClock.h"
#include "support/ScreenLook.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogView.h"
#include "ui/IcText.h"
#include "ui/KitButton.h"
#include "ui/NumBox.h"
#include "ui/PageHeader.h"
#include "ui/PickBox.h"
#include "ui/StatusChip.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"
#include "ui/widgets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr qint64 pageTransferBook = 17;
// Addressed to the admin and still open; addressed to the admin but locked.
constexpr qint64 toReceive = 7004;
constexpr qint64 locked = 7002;

class TransferPageTest : public StockScreenTest {
protected:
    void SetUp() override
    {
        StockScreenTest::SetUp();
        quietSync();
    }

    // Document id 0 together with a book starts a new transfer. The wait also asks for a filled
    // catalogue, because the tests index vms()[0] right afterwards. A failed ASSERT here leaves
    // only this helper, not the test that called it.
    void openNew()
    {
        page = show(new TransferPage(0, pageTransferBook, QStringLiteral("Vans")));
        QApplication::setActiveWindow(page->window());
        ASSERT_TRUE(waitUntil([this] { return page->state().loaded && !page->state().busy && !vms().isEmpty(); }));
    }

    // An existing document is opened by its id and without a book. The catalogue is not part of
    // the wait, since it is shown only while a transfer is being composed.
    void openExisting(qint64 docId)
    {
        page = show(new TransferPage(docId, std::nullopt, QString()));
        QApplication::setActiveWindow(page->window());
        ASSERT_TRUE(waitUntil([this] { return page->state().loaded && !page->state().busy; }));
    }

    const ItemVms &vms() const { return control<CatalogView>(page, "trn.items")->catalog()->vms(); }

    // Taps the add button of the item's row in the catalogue.
    void tapItem(qint64 mid)
    {
        auto *items = control<CatalogView>(page, "trn.items");
        // The rectangle is in viewport coordinates, which is why the click goes to the viewport
        // and not to the view. It is checked first because the centre of an empty rectangle is no
        // place on the row, and the click would miss without a word.
        const QRect at = items->rectOf(CatalogModel::addKey(mid));
        ASSERT_FALSE(at.isEmpty()) << "item " << mid << " is not shown";
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, at.center());
    }

    // A scanner reading the code, a while after the previous one.
    void scan(const QString &code)
    {
        // The fake clock is moved instead of sleeping, so two reads of one code count as two
        // separate scans at no cost in time.
        clock.advance(1s);
        // An unknown code passes through here as well, so true means that the code was handled,
        // not that an item was found.
        EXPECT_TRUE(runTask(ScanTargets::deliver(code)));
    }

    void typeInto(const QString &id, const QString &text)
    {
        auto *field = control<QLineEdit>(page, id);
        // Selecting first makes the keys replace the old text; otherwise "3" typed into a field
        // showing "1" would give "13". Real key events are used because QLineEdit::setText() does
        // not emit textEdited.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    void resizeTo(int width)
    {
        host.resize(width, 720);
        settle();
    }

    QString shownText(const QString &id) const { return control<IcText>(page, id)->source(); }
    // False both for a widget that was not built and for one that is hidden itself or through a
    // parent, so a test need not know which way the page leaves a control out.
    bool visible(const QString &id) const
    {
        const QWidget *w = page->findChild<QWidget *>(id);
        return w && w->isVisible();
    }
    // With no save recorded this gives an empty object, so the checks on its values fail plainly
    // instead of back() being called on an empty list.
    QJsonObject lastSaved() const
    {
        const auto sent = server.requestsTo("Documents/SaveDataInvoice");
        return sent.empty() ? QJsonObject() : QJsonDocument::fromJson(sent.back().bodyBytes()).object();
    }

    FakeClock clock;
    // Qt clears this when the page is destroyed, which is how the tests see that the screen has
    // closed.
    QPointer<TransferPage> page;
};

}

TEST_F(TransferPageTest, ATransferComposedFromTheCatalogueIsSentOnceAndTheScreenCloses)
{
    openNew();
    EXPECT_TRUE(visible("trn.items"));
    EXPECT_TRUE(visible("trn.doc")) << "side by side at the program's width";
    EXPECT_FALSE(visible("trn.doctoggle"));
    EXPECT_FALSE(visible("trn.recvall"));
    EXPECT_EQ(control<PickBox>(page, "trn.from")->currentIndex(), 0) << "the book's from store";
    EXPECT_TRUE(visible("trn.nolines"));

    const qint64 first = vms()[0]->mid(), second = vms()[1]->mid();
    // Two taps on the first item raise its quantity to 2 on one line, and the tap on the second
    // item adds another line with its own controls, numbered 1.
    tapItem(first);
    tapItem(first);
    tapItem(second);
    ASSERT_EQ(page->state().lines.size(), 2) << "the same item twice is one line";
    EXPECT_EQ(control<QLineEdit>(page, "trn.qty.0")->text(), "2");
    EXPECT_EQ(vms()[0]->badgeText(), "2");
    EXPECT_FALSE(visible("trn.nolines"));

    typeInto("trn.qty.1", "3");
    // This refers into the page's state, so it is used only before the save, which ends with the
    // page being destroyed.
    const TrnLine &line = page->state().lines[1];
    EXPECT_DOUBLE_EQ(line.qty, 3);
    EXPECT_EQ(shownText("trn.total.1"), Fmt::n(3 * line.price));
    EXPECT_EQ(shownText("trn.foottotal"), L::f("trn.total", {Fmt::n(page->state()._total())}));
    // Only the start is compared, because the same footer can carry more after the count, as the
    // delivered total does when receiving.
    EXPECT_TRUE(shownText("trn.footcount").startsWith(L::f("trn.count", {2})));

    // Both presses come before any message is answered, so the second one meets a save that has
    // not finished. One recorded request afterwards shows that it was ignored.
    test_support::click(control<QWidget>(page, "trn.save"));
    test_support::click(control<QWidget>(page, "trn.save"));
    const auto done = reply();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, L::t("done"));
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1) << "the second press sent nothing";
    const QJsonObject sent = lastSaved();
    EXPECT_EQ(sent.value("GetTp").toInteger(), 31);
    // The body carries store ids, not positions in the pickers: the from picker stands at position
    // 0, yet 1 is sent.
    EXPECT_EQ(sent.value("GetFromStore").toInteger(), 1);
    EXPECT_EQ(sent.value("GetToStore").toInteger(), 2);
    EXPECT_EQ(sent.value("GetTUserID").toInteger(), 2);
    const QJsonArray lines = sent.value("MatsLS").toArray();
    // Fatal, because the elements are read by index below. They are expected in the order in which
    // the items were tapped.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject().value("GetMID").toInteger(), first);
    EXPECT_EQ(lines[0].toObject().value("GetQuant").toDouble(), 2);
    EXPECT_EQ(lines[1].toObject().value("GetQuant").toDouble(), 3);
    flushDeletes();
    EXPECT_TRUE(page.isNull()) << "a saved transfer closes its screen";
}

// The two refusals are met one after the other on the same page: first no lines, then, once a line
// is there, equal stores. The order matters, since without a line the first message would hide the
// second.
TEST_F(TransferPageTest, AFailedCheckIsToldAndNothingIsSent)
{
    openNew();
    test_support::click(control<QWidget>(page, "trn.save"));
    const auto warned = reply();
    ASSERT_TRUE(warned);
    EXPECT_EQ(warned->title, L::t("warn"));
    EXPECT_EQ(warned->body, L::t("trn.needLines"));
    tapItem(vms()[0]->mid());
    // The user picks the from store as the to store too.
    emit control<PickBox>(page, "trn.to")->activated(0);
    // The signal is raised by hand instead of opening the list, so the choice goes through the
    // page's own handler. The from picker starts at position 0, which makes both stores the same
    // as soon as toIdx is 0.
    ASSERT_TRUE(waitUntil([this] { return page->state().toIdx == 0; }));
    test_support::click(control<QWidget>(page, "trn.save"));
    const auto same = reply();
    ASSERT_TRUE(same);
    EXPECT_EQ(same->body, L::t("trn.sameStore"));
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 0);
    EXPECT_TRUE(page) << "the screen stays for a correction";
}

TEST_F(TransferPageTest, AnotherFromStoreMovesTheLinesAndItsAccountAndReloadsTheCatalogue)
{
    openNew();
    tapItem(vms()[0]->mid());
    // Taken before the store changes. Waiting for !busy alone could succeed before the reload has
    // begun; a higher loadGen proves that it started, and !busy that it has ended.
    const int loadsBefore = page->state().loadGen;
    emit control<PickBox>(page, "trn.from")->activated(2);
    ASSERT_TRUE(waitUntil([&] { return page->state().loadGen > loadsBefore && !page->state().busy; }));
    // Position 2 in the picker is the store with id 3, so the line must hold the id and not the
    // position.
    EXPECT_EQ(page->state().lines[0].wid, 3) << "the line leaves from the store picked";
    EXPECT_EQ(page->state().creditAcc, 1403);
    EXPECT_TRUE(shownText("trn.acc").contains(page->state().creditName));
    EXPECT_FALSE(vms().isEmpty());
}

TEST_F(TransferPageTest, AScannedCodeAddsALineOnlyToATransferBeingComposed)
{
    openNew();
    scan("IT-1003");
    ASSERT_EQ(page->state().lines.size(), 1);
    EXPECT_EQ(page->state().lines[0].mid, 1003);
    EXPECT_TRUE(visible("trn.scannote"));
    // Formatting with an empty name leaves the fixed words in front of it, so the check does not
    // depend on the item's name. It holds as long as the name comes last in the text.
    EXPECT_TRUE(control<StatusChip>(page, "trn.scannote")->text().startsWith(L::f("scan.added", {""})));
    // The second read of the code finds its line and adds one to it, in the state and in the
    // quantity field alike.
    scan("IT-1003");
    EXPECT_DOUBLE_EQ(page->state().lines[0].qty, 2);
    EXPECT_EQ(control<QLineEdit>(page, "trn.qty.0")->text(), "2");
    scan("NO-SUCH-CODE");
    EXPECT_EQ(page->state().lines.size(), 1);
    EXPECT_EQ(control<StatusChip>(page, "trn.scannote")->text(),
              QStringLiteral("⚠ ") + L::f("scan.notFound", {"NO-SUCH-CODE"}));

    // The composing page is closed and destroyed before the next one opens, so it is no longer
    // there to take the code that follows.
    widgets::pop(page);
    flushDeletes();
    openExisting(toReceive);
    const qsizetype lines = page->state().lines.size();
    clock.advance(1s);
    // scan() cannot be used here: it would wait for the delivery to end, while the delivery waits
    // for its message to be answered. The task starts at once, the message is answered, and only
    // then is the result collected.
    QCoro::Task<bool> delivered = ScanTargets::deliver(QStringLiteral("IT-1003"));
    const auto told = reply();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, "");
    EXPECT_EQ(told->body, L::t("trn.scanNewOnly"));
    EXPECT_TRUE(runTask(std::move(delivered)));
    EXPECT_EQ(page->state().lines.size(), lines);
}

TEST_F(TransferPageTest, AnOfflineTransferIsQueuedThenPushedOnce)
{
    openNew();
    tapItem(vms()[0]->mid());
    // Switched after the catalogue has been read and an item picked, so that only the save meets
    // the missing connection.
    AppSession::setOffline(true);
    test_support::click(control<QWidget>(page, "trn.save"));
    const auto queued = reply();
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->title, L::t("pos.savedLocal"));
    flushDeletes();
    EXPECT_TRUE(page.isNull());
    // The page is already gone, so the transfer is looked for in the local store, under the scope
    // of the signed-in session.
    const QList<PendingOp> ops = runTask(LocalStore::pending(AppSession::scope()));
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].tp, 31);
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 0);

    AppSession::setOffline(false);
    runTask(SyncService::trySync());
    // The second run has to find nothing left to push. If the first had not taken the operation
    // off the queue, the transfer would be counted twice below.
    runTask(SyncService::trySync());
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1);
    EXPECT_EQ(lastSaved().value("GetTp").toInteger(), 31);
    EXPECT_TRUE(runTask(LocalStore::pending(AppSession::scope())).isEmpty());
}

TEST_F(TransferPageTest, AReceivedTransferTakesTheDeliveredQuantitiesAndRefusesMoreThanWasSent)
{
    openExisting(toReceive);
    EXPECT_EQ(page->state().mode, TransferMode::Receive);
    EXPECT_TRUE(visible("trn.recvall"));
    EXPECT_TRUE(visible("trn.save"));
    EXPECT_FALSE(visible("trn.items")) << "no catalogue outside a transfer being composed";
    EXPECT_FALSE(visible("trn.acc"));
    EXPECT_FALSE(control<PickBox>(page, "trn.from")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(page, "trn.del.0")->isReadOnly());
    EXPECT_EQ(control<QScrollArea>(page, "trn.doc")->width(), RorodPage::wideBody) << "centred on a wide screen";

    // More than was sent on the line, so the save is refused with a message naming that item. The
    // wrong quantity stays in the field until the next step replaces it.
    typeInto("trn.del.0", "999");
    test_support::click(control<QWidget>(page, "trn.save"));
    const auto over = reply();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->body, L::f("trn.overQty", {page->state().lines[0].name}));

    // Fills every delivered field with the quantity sent, the refused "999" included, after which
    // the same save goes through.
    test_support::click(control<QWidget>(page, "trn.recvall"));
    for (int i = 0; i < page->state().lines.size(); ++i)
        EXPECT_EQ(control<QLineEdit>(page, QStringLiteral("trn.del.%1").arg(i))->text(),
                  Fmt::upTo(page->state().lines[i].qty));
    // The delivered total closes the footer and the line count comes before it, hence the
    // comparison of the end only.
    EXPECT_TRUE(shownText("trn.footcount").endsWith(L::f("trn.deliveredTot", {Fmt::n(page->state()._deliveredTotal())})));
    test_support::click(control<QWidget>(page, "trn.save"));
    const auto done = reply();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, L::t("done"));
    // The save names the document that was opened, so the receipt is recorded on that transfer.
    EXPECT_EQ(lastSaved().value("GetIID").toInteger(), toReceive);
}

TEST_F(TransferPageTest, AnotherTransferIsOnlyViewed)
{
    openExisting(locked);
    EXPECT_EQ(page->state().mode, TransferMode::View);
    // The title shows the document's own number, 302, and not the id 7002 it was opened by.
    EXPECT_EQ(page->header()->title(), L::t("trn.doc") + " 302");
    EXPECT_FALSE(visible("trn.save"));
    EXPECT_FALSE(visible("trn.recvall"));
    EXPECT_FALSE(visible("trn.noentry")) << "sent with an entry";
    // The delivered quantities still appear when viewing, but as read-only fields, whereas the
    // note is disabled altogether.
    EXPECT_TRUE(control<QLineEdit>(page, "trn.del.0")->isReadOnly());
    EXPECT_FALSE(control<QWidget>(page, "trn.note")->isEnabled());
}

TEST_F(TransferPageTest, AMissingTransferIsToldAndTheScreenCloses)
{
    // Shown directly and not through openExisting(), because here a message has to be answered
    // instead of a finished load being awaited.
    page = show(new TransferPage(99999, std::nullopt, QString()));
    const auto told = reply();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, L::t("error"));
    flushDeletes();
    EXPECT_TRUE(page.isNull());
}

// The widths are tried on one open page, so the layout must also follow a window resized after
// loading. The panel stops at its lower bound at 980 and at its upper bound at 1500, with 537
// expected at 1280.
TEST_F(TransferPageTest, NarrowTheCatalogueAndTheDocumentTakeTurnsAndWideThePanelKeepsItsBounds)
{
    struct Case {
        int width;
        int panel;
    } wide[] = {{980, TransferPage::panelMin}, {1280, 537}, {1500, TransferPage::panelMax}};
    openNew();
    for (const Case &c : wide) {
        resizeTo(c.width);
        EXPECT_TRUE(page->_split()) << c.width;
        EXPECT_EQ(control<QScrollArea>(page, "trn.doc")->width(), c.panel) << c.width;
    }

    // One pixel less than the narrowest split width above, so the two together fix the switch
    // point: 980 is still side by side, 979 is not.
    resizeTo(979);
    EXPECT_FALSE(page->_split());
    EXPECT_TRUE(visible("trn.items"));
    EXPECT_FALSE(visible("trn.doc"));
    tapItem(vms()[0]->mid());
    // With the document hidden, the button is where the line count shows: one tap gives 1.
    EXPECT_EQ(control<KitButton>(page, "trn.doctoggle")->text(), L::f("trn.showDoc", {1}));
    test_support::click(control<QWidget>(page, "trn.doctoggle"));
    EXPECT_TRUE(visible("trn.doc"));
    EXPECT_FALSE(visible("trn.items"));
    EXPECT_EQ(control<KitButton>(page, "trn.doctoggle")->text(), L::t("trn.showItems"));
    // The document has its own way back besides the toggle, and it must restore the same view.
    test_support::click(control<QWidget>(page, "trn.backitems"));
    EXPECT_TRUE(visible("trn.items"));
    EXPECT_FALSE(visible("trn.doc"));
}

TEST_F(TransferPageTest, ALineChangesItsUnitAndIsRemovedAfterAsking)
{
    openNew();
    tapItem(1001);
    // The units arrive some time after the line does, and the button appears only then.
    ASSERT_TRUE(waitUntil([this] { return visible("trn.unit.0"); })) << "the item's units were read";
    const QString before = page->state().lines[0].unitName;
    test_support::click(control<QWidget>(page, "trn.unit.0"));
    // Looks at the open question without answering it, because the text of the second option is
    // needed for the answer. EXPECT is used inside since a gtest ASSERT cannot stand in a function
    // that returns a value.
    const auto picking = [this] {
        EXPECT_TRUE(waitUntil([this] { return dialogs().waiting() > 0; }));
        return dialogs().asked().last();
    }();
    EXPECT_EQ(picking.title, L::t("pos.pickUnit"));
    ASSERT_EQ(picking.options.size(), 2);
    const QString carton = picking.options[1];
    ASSERT_TRUE(reply(carton));
    EXPECT_EQ(page->state().lines[0].unitName, carton);
    EXPECT_DOUBLE_EQ(page->state().lines[0].cu, 12);
    EXPECT_NE(carton, before);

    test_support::click(control<QWidget>(page, "trn.rm.0"));
    // Refusing must leave the line as it was, so the same button is pressed again below and
    // confirmed.
    const auto no = reply(false);
    ASSERT_TRUE(no);
    EXPECT_EQ(no->body, L::t("trn.removeAsk"));
    EXPECT_EQ(page->state().lines.size(), 1);
    test_support::click(control<QWidget>(page, "trn.rm.0"));
    ASSERT_TRUE(reply(true));
    EXPECT_TRUE(page->state().lines.isEmpty());
    EXPECT_TRUE(visible("trn.nolines"));
    EXPECT_EQ(vms()[0]->badgeText(), "");
}

TEST_F(TransferPageTest, Pictures)
{
    for (const char *lang : {"ar", "en"}) {
        useLang(lang);
        // The round before ended at 820, so the width is set again before the wide picture.
        resizeTo(1280);
        openNew();
        tapItem(vms()[0]->mid());
        tapItem(vms()[2]->mid());
        tapItem(vms()[2]->mid());
        // Not every item gets a unit button, so units that have been read are enough to go on,
        // whether or not the button shows.
        ASSERT_TRUE(waitUntil([this] { return visible("trn.unit.0") || page->state().lines[0].units.has_value(); }));
        settle();
        // The date stands on the reading side under its caption, as the number beside it does.
        auto *date = control<QWidget>(page, "trn.date");
        const QRect ink = inkRect(date);
        ASSERT_FALSE(ink.isNull()) << lang;
        // The gap between the edge where reading starts and the first drawn pixel. QRect::right()
        // is the last column inside the rectangle, hence the minus 1: in a widget 100 wide with
        // ink up to column 97, the gap from the right is 2.
        const int leadingGap = L::dir() == Qt::RightToLeft ? date->width() - 1 - ink.right() : ink.left();
        EXPECT_LT(leadingGap, 4) << lang;
        savePicture("stock", "transfer-wide");
        resizeTo(820);
        // At 820 the catalogue and the document take turns and the catalogue comes first, so the
        // document must be called up for the picture.
        test_support::click(control<QWidget>(page, "trn.doctoggle"));
        savePicture("stock", "transfer-narrow");
        widgets::pop(page);
        flushDeletes();
    }
    resizeTo(1280);
}

TEST_F(TransferPageTest, BackFromATransferBeingComposedAsksBeforeItsLinesAreDropped)
{
    openNew();
    test_support::click(control<QWidget>(page, "back"));
    flushDeletes();
    EXPECT_TRUE(page.isNull()) << "a transfer without lines leaves at once";
    // Nothing has been asked so far in this test, which shows that the empty transfer left without
    // a question.
    EXPECT_TRUE(dialogs().asked().isEmpty());

    openNew();
    tapItem(vms()[0]->mid());
    ASSERT_EQ(page->state().lines.size(), 1);
    test_support::click(control<QWidget>(page, "back"));
    const auto kept = reply(false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kind, "ask");
    EXPECT_EQ(kept->body, L::t("trn.dropLines"));
    EXPECT_EQ(kept->yes, L::t("yes"));
    EXPECT_EQ(kept->no, L::t("no"));
    // Run before checking that the page is still there; a deletion already scheduled would
    // otherwise go unnoticed.
    flushDeletes();
    ASSERT_FALSE(page.isNull()) << "no keeps the transfer";
    EXPECT_EQ(page->state().lines.size(), 1);

    test_support::click(control<QWidget>(page, "back"));
    ASSERT_TRUE(reply(true));
    flushDeletes();
    EXPECT_TRUE(page.isNull());
}
