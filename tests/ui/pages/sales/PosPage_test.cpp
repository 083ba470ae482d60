/*
 * Drives the point-of-sale page by taps, typing and scans against a scripted server, and compares
 * what is shown with the PosState behind it. openPos puts the page up and waits until its
 * catalogue and header are there; the tests then fill the cart, answer dialogs through reply and
 * go on to the checkout. Answers arrive through the event loop, so a check that depends on one
 * first waits with waitUntil. Delayed answers hold a save or a load open long enough to act in the
 * middle of it. Several tests also save pictures of the screen.
 */
#include "ui/pages/sales/PosPage.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "core/NumText.h"
#include "data/OrvaneStore.h"
#include "net/Api.h"
#include "net/Js.h"
#include "net/NetLog.h"
#include "net/NetLogEntry.h"
#include "scan/ScanTargets.h"
#include "session/AppSession.h"
#include "support/Artifacts.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/ScreenTest.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogView.h"
#include "ui/FitText.h"
#include "ui/IcText.h"
#include "ui/KitButton.h"
#include "ui/KitDialog.h"
#include "ui/Dialogs.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui/pages/sales/PrintPreviewState.h"
#include "ui/pages/sales/SourceInvoicePickerPage.h"
#include "ui/pages/sales/SourceInvoiceDriver.h"
#include "ui/pages/shell/HomeScreens.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"

#include <QApplication>
#include <QBuffer>
#include <QChildEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Customer lists the server has answered so far.
int listAnswers()
{
    // Counted in the network log and not by the requests the server received: a delayed request is
    // received well before its answer is back.
    int count = 0;
    for (const NetLogEntry &entry : NetLog::snapshot())
        count += entry.path.contains(QLatin1String("CustSuppList")) ? 1 : 0;
    return count;
}

class PosScreen : public ScreenTest {
protected:
    // Returns once busy has fallen and both the rows and the header text are there; a tap before
    // that would find no item. It replaces page and opened, so a page opened earlier must have
    // been popped first.
    void openPos(qint64 tp = 22, qint64 prop = 11)
    {
        // The title the home gives: the tile's name, then the demo book's.
        const QString tile = L::t(tp == 23 ? "tile.saleRet" : "tile.sale");
        const QString book = QString::fromUtf8(prop == 13 ? "مرتجع مبيعات" : "فاتورة مبيعات نقدية");
        page = new PosPage(int(tp), int(prop), tile + QStringLiteral(" — ") + book);
        opened.emplace(open(page));
        // Qt gives the keyboard focus to widgets of the active window, and the focus checks depend
        // on it.
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(waitUntil([this] {
            return top() == page && !page->state().busy && !page->state().vms.isEmpty()
                && !page->state().headerSub.isEmpty();
        }));
    }

    const PosState &s() const { return page->state(); }
    CatalogView *items() const { return find<CatalogView>("pos.items"); }
    // Gives an empty string both for a text that is empty and for a widget that is not there.
    QString shown(const char *id) const
    {
        const IcText *text = find<IcText>(id);
        return text ? text->source() : QString();
    }
    QLineEdit *box(const QString &id) const { return find<QLineEdit>(id); }

    // Taps an item of the catalogue as a user would: its tile, or its row's add button.
    bool tapItem(qint64 mid)
    {
        // False when there is no catalogue, when the item is not among its present rows, or when
        // it has no place on the screen. True says that the click was sent, not that the cart took
        // the item: the tests of refusals rely on that difference.
        CatalogView *view = items();
        if (!view)
            return false;
        const QModelIndex at = view->catalog()->indexOfMid(mid);
        if (!at.isValid())
            return false;
        // Scrolled and settled before the rectangle is read: the click is given in viewport
        // coordinates, which change with the scroll.
        view->scrollTo(at);
        settle();
        const QString key = view->listMode() ? CatalogModel::addKey(mid) : CatalogModel::tileKey(mid);
        const QRect place = view->rectOf(key);
        if (place.isEmpty())
            return false;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
        return true;
    }

    void searchFor(const QString &text)
    {
        QLineEdit *field = box("pos.search");
        ASSERT_NE(field, nullptr);
        // Selected first, so the new text replaces an earlier search instead of joining it. The
        // wait below is for busy; a caller that needs certain rows waits for them itself.
        field->selectAll();
        type("pos.search", text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([this] { return !s().busy; }));
    }

    void scan(const QString &code)
    {
        // Moves the fake clock on, so each scan has a time of its own even when a test sends the
        // same code twice.
        clock.advance(1s);
        // The code goes to the registered scan target, not to the widget with the focus. It counts
        // as delivered even when the page then refuses the item, as it does during a save.
        EXPECT_TRUE(runTask(ScanTargets::deliver(code)));
    }

    // Waits for the next scripted dialog and gives it the answer; what it asked.
    std::optional<ScriptedDialogs::Asked> reply(const QVariant &value = {})
    {
        if (!waitUntil([this] { return dialogs().waiting() > 0; }))
            return std::nullopt;
        // The list keeps the answered dialogs too, with the waiting ones at its end. With 5 asked
        // and 2 waiting, index 3 is the oldest one without an answer. It is copied before the
        // answer is given.
        const ScriptedDialogs::Asked asked = dialogs().asked()[dialogs().asked().size() - dialogs().waiting()];
        answer(value);
        // Lets the code that waited for the dialog go on before the caller checks its effect.
        QCoreApplication::processEvents();
        return asked;
    }

    // Types into a box that has the focus, as a user would after tapping it.
    void retype(const QString &id, const QString &text)
    {
        QLineEdit *field = box(id);
        ASSERT_NE(field, nullptr) << id.toStdString();
        QApplication::setActiveWindow(&host);
        field->setFocus();
        field->selectAll();
        // Sent key by key, so the box and the totals react to every partial text as they would
        // under a user's hands. With the old text selected, the first key replaces it.
        QTest::keyClicks(field, text);
    }

    // The expected text comes from the state's own computation and the shared money format, so a
    // label that lags behind an edit shows up as a difference. The cast is needed because state()
    // is read as const and _compute is not.
    QString netShown() const { return Fmt::n(const_cast<PosState &>(s())._compute().net); }

    void picture(const QString &layout, const QString &lang, const QString &palette)
    {
        useLook(lang, palette);
        openPos();
        ASSERT_TRUE(tapItem(1002));
        ASSERT_TRUE(tapItem(1003));
        ASSERT_TRUE(tapItem(1004));
        // The units of a line arrive from the server after the tap. Without this wait the picture
        // would depend on how fast they came.
        ASSERT_TRUE(waitUntil([this] { return s().lines.size() == 3 && s().lines[0]->units.has_value(); }));
        // Made narrow after the taps: from then on the cart takes the place of the catalogue and
        // has to be brought up by its toggle.
        if (layout == "narrow") {
            host.resize(720, 900);
            settle();
            ASSERT_TRUE(click("pos.carttoggle"));
        }
        settle();
        saveShot(&host, QStringLiteral("screen-sales-pos-%1-%2-%3").arg(layout, lang, palette));
    }

    FakeClock clock;
    // A guarded pointer: it turns null when the page is destroyed, which the test of a page closed
    // early checks.
    QPointer<PosPage> page;
    // Keeps the pending result of open() for as long as the page is up; the next opening replaces
    // it.
    std::optional<Pending<QVariant>> opened;
};

}

TEST_F(PosScreen, ASaleIsBuiltFromSearchTilesAndScansWithTotalsFollowingTheEdits)
{
    openPos();
    EXPECT_TRUE(shown("pos.net").endsWith("0.00"));
    searchFor("IT-1001");
    ASSERT_TRUE(waitUntil([this] { return items()->catalog()->rowCount() == 1; }));
    ASSERT_TRUE(tapItem(1001));
    ASSERT_EQ(s().lines.size(), 1);
    // The badge on the item counts what the cart holds of it.
    EXPECT_EQ(items()->catalog()->vmAt(0)->badgeText(), "1");

    scan("IT-1005");
    ASSERT_TRUE(waitUntil([this] { return s().lines.size() == 2; }));
    EXPECT_EQ(s().lines[1]->mid, 1005);

    // The first line's units come from the server; its carton is a second unit.
    ASSERT_TRUE(waitUntil([this] { return find<QWidget>("pos.unit.0") != nullptr; }));
    // Kept before the unit changes, as the price of the line is replaced with the carton's.
    const double piecePrice = s().lines[0]->price;
    ASSERT_TRUE(click("pos.unit.0"));
    const auto units = reply(QString::fromUtf8("كرتون"));
    ASSERT_TRUE(units);
    EXPECT_EQ(units->kind, "choose");
    ASSERT_TRUE(waitUntil([this] { return s().lines[0]->cu == 12; }));
    // The carton holds 12 pieces, but its price need not be exactly 12 times the piece's. At 5 a
    // piece it has to exceed 50.
    EXPECT_GT(s().lines[0]->price, piecePrice * 10);

    QLineEdit *qty = box("pos.qty.1");
    retype("pos.qty.1", "3");
    EXPECT_DOUBLE_EQ(s().lines[1]->qty, 3);
    // Compared by address: a row built anew would have another box, and the focus and cursor of
    // the typing would be gone.
    EXPECT_EQ(box("pos.qty.1"), qty) << "the box the user types in is kept";
    EXPECT_TRUE(qty->hasFocus());
    EXPECT_EQ(shown("pos.net"), netShown());

    const QString before = shown("pos.net");
    retype("pos.dis.0", "10");
    EXPECT_DOUBLE_EQ(s().lines[0]->disPct, 10);
    EXPECT_NE(shown("pos.net"), before);
    EXPECT_EQ(shown("pos.net"), netShown());
    EXPECT_TRUE(box("pos.dis.0")->hasFocus()) << "the totals refreshed around the typing";

    // The quantity typed above was 3, so one step makes it 4, in the state and in the box alike.
    ASSERT_TRUE(click("pos.plus.1"));
    EXPECT_DOUBLE_EQ(s().lines[1]->qty, 4);
    EXPECT_EQ(box("pos.qty.1")->text(), "4");
    EXPECT_EQ(shown("pos.net2"), netShown());
}

TEST_F(PosScreen, OfTwoQuickCustomerChoicesTheSecondWinsAndTheSaveOpensTheCheckout)
{
    openPos();
    ASSERT_TRUE(tapItem(1002));
    // The first customer's data come late.
    server.script("Accounts/CustSuppList", fake::Answer::delayed(500));
    ASSERT_TRUE(click("pos.cust"));
    ASSERT_TRUE(waitFor("pick.row.12001"));
    ASSERT_TRUE(click("pick.row.12001"));
    // The customer is set as soon as the row is chosen, while the delayed list is still on its
    // way. The second choice is made inside that gap.
    ASSERT_TRUE(waitUntil([this] { return top() == page && s().customer; }));
    ASSERT_TRUE(click("pos.cust"));
    // With a customer already chosen the button asks first, and going back to a cash sale is the
    // other option.
    const auto change = reply(L::t("pos.changeCust"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->options, QStringList({L::t("pos.changeCust"), L::t("pos.cashSale")}));
    ASSERT_TRUE(waitFor("pick.row.12002"));
    ASSERT_TRUE(click("pick.row.12002"));
    ASSERT_TRUE(waitUntil([this] { return top() == page && s().custAccNo == "1200-12002"; }));
    // Until the late answer of the first choice has come back too.
    ASSERT_TRUE(waitUntil([] { return listAnswers() >= 2; }));
    // Gives the page a turn to act on the late answer. Checked before that, an overwrite by the
    // first customer would go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(s().customer->accountId, 12002);
    EXPECT_EQ(s().custAccNo, "1200-12002");
    EXPECT_TRUE(s().custVat.isEmpty()) << "the first customer's tax number landed on the second";
    EXPECT_EQ(find<KitButton>("pos.cust")->text(), s()._custBtnText());

    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    EXPECT_EQ(box("chk.net")->text(), netShown());
    // The discount is typed in the checkout, yet it belongs to the sale: its own net, the net at
    // the page's foot and docDisC all have to follow.
    retype("chk.dis", "5");
    EXPECT_EQ(box("chk.net")->text(), netShown());
    EXPECT_EQ(shown("pos.net"), netShown()) << "the foot follows the checkout's discount";
    EXPECT_EQ(s().docDisC, "5");
    page->back();
    EXPECT_FALSE(s().checkoutOpen) << "back closes the checkout first";
    EXPECT_EQ(top(), page);
}

TEST_F(PosScreen, AReturnIsFilledFromItsSourceInvoiceAndRefusesOtherItems)
{
    openPos(23, 13);
    ASSERT_TRUE(click("pos.retsrc"));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<SourceInvoicePickerPage *>(top()) != nullptr; }));
    // The same list is asked for directly, so the test takes its invoice from the data and not
    // from a fixed id.
    const QList<SourceInvoiceRow> invoices = runTask(Api::sourceInvoices(1, 0));
    ASSERT_FALSE(invoices.isEmpty());
    const qint64 iid = invoices.first().iid();
    EXPECT_GT(invoices.first().total(), 0);
    ASSERT_TRUE(waitUntil([iid] { return sales_test::listsInvoice(iid); }));
    ASSERT_TRUE(sales_test::tapInvoice(iid));
    // The choice is complete when the picker is gone, the lines are filled in and busy has fallen;
    // the picker closes before the rest is done.
    ASSERT_TRUE(waitUntil([this] { return top() == page && !s().lines.isEmpty() && !s().busy; }));
    EXPECT_EQ(s().retInvId, iid);
    EXPECT_TRUE(shown("pos.rettag").startsWith(invoices.first().iNum().value_or(QString()) + " :: "));
    EXPECT_NE(find<QWidget>("pos.retclear"), nullptr);

    // Looks for the first item from 1001 upwards that the source invoice does not hold: if it
    // holds 1001 and 1002, the stranger is 1003. It must also be in the catalogue, or there would
    // be nothing to tap.
    qint64 stranger = 1001;
    while (s().retSrc.contains(stranger))
        ++stranger;
    const qsizetype had = s().lines.size();
    const QModelIndex at = items()->catalog()->indexOfMid(stranger);
    ASSERT_TRUE(at.isValid());
    const QString name = items()->catalog()->vmAt(at.row())->name();
    ASSERT_TRUE(tapItem(stranger));
    // The refusal is a dialog, and it has to be answered before the page goes on.
    const auto refused = reply();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->body, L::f("pos.retNotInSrc", {name}));
    EXPECT_EQ(s().lines.size(), had);
}

TEST_F(PosScreen, TheNarrowLayoutShowsTheCartInPlaceOfTheCatalogueAndKeepsIt)
{
    openPos();
    ASSERT_TRUE(tapItem(1002));
    ASSERT_TRUE(tapItem(1003));
    EXPECT_TRUE(find<QWidget>("pos.items")) << "wide: catalogue and cart side by side";
    EXPECT_TRUE(find<QWidget>("pos.cart"));
    EXPECT_FALSE(find<QWidget>("pos.carttoggle"));

    // At 720 wide the catalogue and the cart take turns, and at 1280 they stand side by side. The
    // lines live in the state, so they outlast the widgets that come and go with the layout.
    host.resize(720, 900);
    settle();
    EXPECT_TRUE(find<QWidget>("pos.items"));
    EXPECT_FALSE(find<QWidget>("pos.cart"));
    ASSERT_TRUE(click("pos.carttoggle"));
    settle();
    EXPECT_FALSE(find<QWidget>("pos.items"));
    EXPECT_TRUE(find<QWidget>("pos.cart"));
    // The second line has its row, so the whole cart came along and not just its first line.
    EXPECT_TRUE(find<QWidget>("pos.qty.1"));
    ASSERT_TRUE(click("pos.backitems"));
    settle();
    EXPECT_TRUE(find<QWidget>("pos.items"));

    host.resize(1280, 720);
    settle();
    EXPECT_TRUE(find<QWidget>("pos.cart"));
    ASSERT_EQ(s().lines.size(), 2);
    EXPECT_EQ(s().lines[1]->mid, 1003);
    // The box shows the quantity from the state again after the change of layout.
    EXPECT_EQ(box("pos.qty.1")->text(), "1");
}

TEST_F(PosScreen, TheHomeTilesOpenThePointOfSale)
{
    QWidget *made = HomeScreens::current().pos(22, 11, QStringLiteral("Sale"));
    ASSERT_NE(qobject_cast<PosPage *>(made), nullptr);
    // Nothing has put this page on the screen, so the test has to delete it itself.
    delete made;
}

TEST_F(PosScreen, Pictures)
{
    for (const QString layout : {"wide", "narrow"})
        for (const QString lang : {"ar", "en"})
            for (const QString palette : {"teal", "night"}) {
                // The narrow round shrinks the window, so each picture starts again from the wide
                // size.
                host.resize(1280, 720);
                picture(layout, lang, palette);
                widgets::pop(page);
                // The popped page waits for a deferred delete, which is sent by hand here.
                // Otherwise the old page would still be alive when the next one opens.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
}

TEST_F(PosScreen, CheckoutAndSourceInvoicePictures)
{
    const QList<SourceInvoiceRow> invoices = runTask(Api::sourceInvoices(1, 0));
    ASSERT_FALSE(invoices.isEmpty());
    const qint64 firstRow = invoices.first().iid();
    for (const QString lang : {"ar", "en"}) {
        useLook(lang, "teal");
        openPos();
        ASSERT_TRUE(tapItem(1002));
        ASSERT_TRUE(click("pos.save"));
        ASSERT_TRUE(waitFor("pos.checkout"));
        settle();
        savePicture("sales", "pos-checkout");
        // This back closes the checkout alone; the page itself goes with the pop after it.
        page->back();
        widgets::pop(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        openPos(23, 13);
        ASSERT_TRUE(click("pos.retsrc"));
        ASSERT_TRUE(waitUntil([firstRow] { return sales_test::listsInvoice(firstRow); }));
        settle();
        savePicture("sales", "pos-source-list");
        ASSERT_TRUE(click("src.close"));
        // Closing the picker without a choice still has to bring the page back to rest before it
        // is popped.
        ASSERT_TRUE(waitUntil([this] { return top() == page && !s().busy; }));
        widgets::pop(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PosScreen, TheSourceInvoicePickerFiltersAsTheUserTypesAndClosesWithNothing)
{
    QList<SourceInvoiceRow> rows;
    // 95 rows, more than the picker lists at once. Row 2, for example, has number 1002 and total
    // 21. The one name that differs is at row 90, outside the first 80, so finding it proves that
    // the search goes through all rows and not just the listed ones.
    for (int i = 1; i <= 95; ++i)
        rows << SourceInvoiceRow(Js::parse(QStringLiteral(R"({"IID":%1,"INum":"%2","IDate":"2026-01-05","CSName":"%3","Total":%4})")
                                               .arg(i)
                                               .arg(1000 + i)
                                               .arg(i == 90 ? QStringLiteral("Nasser Trading") : QStringLiteral("Shop %1").arg(i))
                                               .arg(i * 10.5)
                                               .toUtf8()));
    // Opened directly with these rows, without the page or the server. The pending result is kept,
    // as it ends when the picker closes.
    Pending<std::optional<SourceInvoiceRow>> picked(SourceInvoicePickerPage::pick(top(), rows));
    ASSERT_TRUE(waitUntil([] { return sales_test::listsInvoice(1); }));
    EXPECT_TRUE(sales_test::listsInvoice(80));
    EXPECT_FALSE(sales_test::listsInvoice(81)) << "80 rows at most";
    // Typed in small letters while the name has a capital: case does not matter.
    ASSERT_TRUE(type("src.search", "nasser"));
    ASSERT_TRUE(waitUntil([] { return sales_test::listedInvoices() == QList<qint64>{90}; }));
    ASSERT_TRUE(type("src.search", "zzz"));
    ASSERT_TRUE(waitFor("src.none"));
    savePicture("sales", "pos-source");
    ASSERT_TRUE(click("src.close"));
    // Closing ends the wait with an empty result, which a caller can tell from a chosen row.
    ASSERT_TRUE(picked.wait());
    EXPECT_FALSE(picked.value());
}

namespace {

// Counts the paints of the widget it watches.
class Paints : public QObject {
public:
    int count = 0;
    // Told at each paint, before it is drawn.
    std::function<void()> seen = [] {};

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            seen();
        }
        // False passes the event on, so the widget is watched but still paints itself. A filter
        // sees the event before the widget does, which is why seen is told before the drawing.
        return false;
    }
};

}

// The checkout stands over the whole page on a dimmed layer: a press in it that moved
// the keys repainted the whole page under it, at every box the cashier taps.
TEST_F(PosScreen, APressInTheOpenCheckoutRepaintsNothingOfThePageBesideIt)
{
    openPos();
    ASSERT_TRUE(tapItem(1002));
    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    QWidget *chip = find<QWidget>("pos.cat.all");
    QWidget *card = find<QWidget>("pos.checkout");
    ASSERT_NE(chip, nullptr);
    // Both rectangles are brought into the window's coordinates first. If they overlapped, a
    // repaint of the card alone could paint the chip as well and spoil the count.
    ASSERT_FALSE(QRect(chip->mapTo(&host, QPoint()), chip->size()).intersects(QRect(card->mapTo(&host, QPoint()), card->size())))
        << "the chip lies beside the card";
    Paints chipPaints;
    chip->installEventFilter(&chipPaints);
    // Each press starts with the keys on the page, as when it opened.
    const struct {
        // keys is the widget that must have the focus after the press: a box takes it, while the
        // bare ground of the card leaves it on the page.
        const char *what;
        QWidget *pressed;
        QWidget *keys;
    } presses[] = {{"a box of the card", box("chk.dis"), box("chk.dis")}, {"the card's own ground", card, page}};
    for (const auto &press : presses) {
        page->setFocus();
        settle();
        ASSERT_TRUE(page->hasFocus());
        // Set to zero after the settling, so the paints caused by moving the focus to the page are
        // not counted against the press.
        chipPaints.count = 0;
        // The point lies near the corner, since the middle of the card could hit one of its boxes.
        QTest::mouseClick(press.pressed, Qt::LeftButton, {}, QPoint(6, 6));
        settle();
        EXPECT_EQ(chipPaints.count, 0) << press.what;
        EXPECT_TRUE(press.keys->hasFocus()) << press.what;
    }
}

namespace {

// Counts the widgets given a parent anywhere in the program.
class Births : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt tells the parent of each child it is given. The test of the type adds 1 for a widget
        // and 0 for other objects such as layouts and timers. The child may still be under
        // construction at this moment, so nothing more is asked of it.
        if (event->type() == QEvent::ChildAdded)
            count += static_cast<QChildEvent *>(event)->child()->isWidgetType();
        return false;
    }
};

}

// Closing the checkout repaints the whole page and the question opens over it: done
// in one turn they held the window for both at once.
TEST_F(PosScreen, ASavedSaleShowsThePageWithoutTheCheckoutBeforeTheQuestionOpensOverIt)
{
    openPos();
    ASSERT_TRUE(tapItem(1002));
    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    QWidget *chip = find<QWidget>("pos.cat.all");
    ASSERT_NE(chip, nullptr);
    Paints chipPaints;
    bool bareBeforeQuestion = false;
    // Asked at each paint of the chip: is the checkout closed with no question waiting yet? One
    // such paint is enough, and the |= keeps it when later paints come with the question open.
    chipPaints.seen = [&] { bareBeforeQuestion |= !s().checkoutOpen && dialogs().waiting() == 0; };
    chip->installEventFilter(&chipPaints);
    ASSERT_TRUE(click("chk.save"));
    ASSERT_TRUE(waitUntil([this] { return dialogs().waiting() > 0; }));
    EXPECT_TRUE(bareBeforeQuestion);
    // The watch writes into local variables of this test, so it is taken off as soon as the answer
    // is known.
    chip->removeEventFilter(&chipPaints);
    // Plays the rest of the save by answering each dialog that comes up, until saving falls.
    ASSERT_TRUE(waitUntil([this] {
        if (dialogs().waiting() > 0)
            answer();
        return !s().saving;
    }));
}

// The checkout is built once for the page and shown again at every sale, so the
// second sale's checkout must not keep what the first one was given.
TEST_F(PosScreen, TheCheckoutOpensAgainWithoutBeingBuiltAgainAndShowsTheSaleAsItNowStands)
{
    openPos();
    ASSERT_TRUE(tapItem(1002));
    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    ASSERT_TRUE(type("chk.note", "Deliver after five"));
    // The note is already in the state while it is typed, not just at the save. That is what the
    // second sale must not inherit.
    ASSERT_EQ(s().noteC, "Deliver after five");
    ASSERT_TRUE(click("chk.save"));
    // The save has ended and the cart is empty, so the next tap begins a new sale.
    ASSERT_TRUE(waitUntil([this] {
        if (dialogs().waiting() > 0)
            answer();
        return !s().saving && s().lines.isEmpty();
    }));

    ASSERT_TRUE(tapItem(1003));
    settle();
    Births births;
    // Installed on the application, the filter sees the events of all widgets, so a checkout built
    // under any parent would be counted. It starts after the settling, as the cart row of the new
    // item is built by then.
    qApp->installEventFilter(&births);
    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    settle();
    qApp->removeEventFilter(&births);
    EXPECT_EQ(births.count, 0) << "shown again, not built again";
    const QLineEdit *note = box("chk.note");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().isEmpty()) << "the saved sale's note left with it";
}

TEST_F(PosScreen, BackIsRefusedWhileTheCheckoutSavesAndTheSaveReachesTheServerOnce)
{
    openPos();
    ASSERT_TRUE(tapItem(1002));
    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    // The answer is held back for 400 ms, so that the back below falls into the running save.
    server.script("Documents/SaveDataInvoice", fake::Answer::delayed(400));
    ASSERT_TRUE(click("chk.save"));
    ASSERT_TRUE(waitUntil([this] { return s().saving; }));
    // Outside a save this same call closes the checkout, as the customer test shows.
    page->back();
    EXPECT_EQ(top(), page);
    EXPECT_TRUE(s().checkoutOpen) << "a back while saving does nothing";
    ASSERT_TRUE(waitUntil([this] {
        if (dialogs().waiting() > 0)
            answer();
        return !s().saving && s().lines.isEmpty();
    }));
    // Counted at the server: the refused back has neither stopped the save nor started a second
    // one.
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1);
    EXPECT_FALSE(find<QWidget>("pos.checkout"));
}

TEST_F(PosScreen, WhileASaveRunsScansAndTapsAreRefusedWithANoteAndNothingShownAddedIsLost)
{
    useLook("en", "teal");
    openPos();
    ASSERT_TRUE(tapItem(1002));
    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    // Long enough for a scan to be sent and refused before the server has answered.
    server.script("Documents/SaveDataInvoice", fake::Answer::delayed(800));
    ASSERT_TRUE(click("chk.save"));
    ASSERT_TRUE(waitUntil([this] { return s().saving; }));
    // The full text of the refusal, with its sign; scans and taps during a save give the same one.
    const QString wait = QStringLiteral("⚠ ") + L::t("pos.savingWait");

    scan("IT-1005");
    EXPECT_EQ(s().scanNote, wait);
    EXPECT_TRUE(s().scanNoteMiss);
    // The sale being saved still has its one line: the scan did not join it.
    EXPECT_EQ(s().lines.size(), 1);

    // Saved: the print question is up, the cart not yet cleared, the catalogue in reach.
    ASSERT_TRUE(waitUntil([this] { return dialogs().waiting() > 0 && !s().checkoutOpen; }));
    // This tap counts as made although the item is refused. The saving flag still holds while the
    // question is open, not just while the request is on its way.
    ASSERT_TRUE(tapItem(1003));
    scan("IT-1005");
    EXPECT_EQ(s().lines.size(), 1) << "nothing joins a cart the save is about to clear";
    EXPECT_EQ(s().scanNote, wait);
    // The state has the note at once, but the label follows a moment later.
    ASSERT_TRUE(waitUntil([&] { return shown("pos.scannote") == wait; }));
    const IcText *note = find<IcText>("pos.scannote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->painter().style.color, C::danger()) << "the note takes the miss colour";
    savePicture("sales", "pos-savingwait");

    ASSERT_TRUE(waitUntil([this] {
        // Declines the questions after the save; the cart is cleared on the way to its end.
        if (dialogs().waiting() > 0)
            answer(false);
        return !s().saving;
    }));
    EXPECT_TRUE(s().lines.isEmpty());
    // With an empty name the message shrinks to its fixed words, so the check covers a note about
    // whatever item was added.
    const QString added = L::f("scan.added", {QString()}).trimmed();
    EXPECT_FALSE(s().scanNote.startsWith(added)) << "no note ever told of an item added";
    ASSERT_TRUE(tapItem(1003));
    EXPECT_EQ(s().lines.size(), 1) << "once the save has ended the catalogue adds again";
}

TEST_F(PosScreen, TheOrvaneModesTilesAreRefusedWhileItsPaymentSaves)
{
    useLook("en", "teal");
    page = new PosPage(22, 11, QStringLiteral("Sale"), PosPage::Args{.orvane = true});
    opened.emplace(open(page));
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(waitUntil([this] { return top() == page && !s().busy && !s().vms.isEmpty(); }));
    ASSERT_TRUE(tapItem(1002));
    server.script("Documents/SaveDataInvoice", fake::Answer::delayed(800));
    // In this mode the payment button starts the save directly, without a checkout in between.
    ASSERT_TRUE(click("pos.vpay"));
    ASSERT_TRUE(waitUntil([this] { return s().saving; }));
    // The catalogue stays in reach because no checkout covers it, so the refusal has to come from
    // the saving flag.
    ASSERT_TRUE(tapItem(1003));
    EXPECT_EQ(s().lines.size(), 1);
    EXPECT_EQ(s().scanNote, QStringLiteral("⚠ ") + L::t("pos.savingWait"));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<PrintPreviewPage *>(top()) != nullptr; }));
    // The preview stands over the page and has to go before the page can close.
    widgets::pop(top());
    ASSERT_TRUE(waitUntil([this] {
        if (dialogs().waiting() > 0)
            answer(false);
        return top() != page;
    })) << "the Orvane mode closes the page once paid";
}

TEST_F(PosScreen, TheOrvaneNoteButtonIsMarkedWithADotOnceANoteIsEntered)
{
    for (const QString lang : {"ar", "en"}) {
        useLook(lang, "teal");
        page = new PosPage(22, 11, QStringLiteral("Sale"), PosPage::Args{.orvane = true});
        opened.emplace(open(page));
        ASSERT_TRUE(waitUntil([this] { return top() == page && !s().busy; }));
        auto *note = find<KitButton>("pos.vnote");
        ASSERT_NE(note, nullptr);
        // Taken before a note is entered, to compare with afterwards.
        const QString label = note->text();
        EXPECT_FALSE(note->marked());
        const struct {
            const char *typed;
            bool marked;
        } cases[] = {{"   ", false}, {"Deliver after five", true}};
        // Both cases run on the same page and the same button. Three spaces are no note and leave
        // the mark off; a real text turns it on.
        for (const auto &c : cases) {
            ASSERT_TRUE(click("pos.vnote"));
            ASSERT_TRUE(reply(QString::fromLatin1(c.typed)));
            ASSERT_TRUE(waitUntil([&] { return note->marked() == c.marked; })) << c.typed;
            EXPECT_EQ(note->text(), label) << "the mark is drawn, not added to the label";
        }
        settle();
        savePicture("sales", "pos-orvane");
        widgets::pop(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PosScreen, ASalePageClosedBeforeItsBookArrivesLeavesTheLateAnswerUntouched)
{
    server.script("Mobile/BookDefaults", fake::Answer::delayed(400));
    page = new PosPage(22, 11, QStringLiteral("Sale"));
    opened.emplace(open(page));
    // The page must be closed after its request has gone out and before the answer is back, which
    // the 400 ms leave room for.
    ASSERT_TRUE(waitUntil([this] { return server.countOf("Mobile/BookDefaults") >= 1; }));
    // What is freed from here on is filled over, so a late write into the closed page's state
    // crashes here instead of passing unseen.
    mallopt(M_PERTURB, 0xa5);
    widgets::pop(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Proves that the page is really destroyed and not just hidden; otherwise a late write would
    // land in living memory and show nothing.
    ASSERT_TRUE(page.isNull());
    const auto answered = [] {
        for (const NetLogEntry &entry : NetLog::snapshot())
            if (entry.path.contains(QLatin1String("BookDefaults")))
                return true;
        return false;
    };
    // The log tells when the answer is back; the server's own count was already up at the request.
    // The limit of 5 s is far above the delay.
    EXPECT_TRUE(waitUntil(answered, 5s));
    // The code that waited for the answer runs in this settling, so the filling of freed memory is
    // switched off after it and not before.
    settle();
    // The setting holds for the whole process, so it is put back for the tests that follow.
    mallopt(M_PERTURB, 0);
}

TEST_F(PosScreen, BackAsksBeforeDroppingACartOfLinesAndAnEmptyCartLeavesAtOnce)
{
    useLook("ar", "teal");
    openPos();
    ASSERT_TRUE(click("back"));
    ASSERT_TRUE(waitUntil([this] { return top() != page; })) << "an empty cart leaves at once";
    // No question was asked at all, not even one that closed by itself.
    EXPECT_TRUE(dialogs().asked().isEmpty());

    openPos();
    ASSERT_TRUE(tapItem(1002));
    ASSERT_TRUE(click("back"));
    // False is the answer no; the question's texts are checked below from the copy that reply
    // returns.
    const auto kept = reply(false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kind, "ask");
    EXPECT_EQ(kept->body, L::t("pos.dropCart"));
    EXPECT_EQ(kept->yes, L::t("yes"));
    EXPECT_EQ(kept->no, L::t("no"));
    EXPECT_EQ(top(), page) << "no keeps the sale";
    EXPECT_EQ(s().lines.size(), 1);

    // The kit's own dialog over the cart, for the picture; yes leaves.
    Dialogs::use(nullptr);
    // Until the question answered above has let go of the page's back.
    KitDialog *question = nullptr;
    // Looks for the dialog first and presses back again only when there is none, so an open
    // question is not pressed a second time.
    ASSERT_TRUE(waitUntil([&] {
        if ((question = openDialog<KitDialog>()) != nullptr)
            return true;
        click("back");
        return false;
    }));
    settle();
    QImage picture = grabShot(&host);
    {
        // The dialog is a window of its own and not part of the page's picture, so both are taken
        // separately and put together: a dark layer over the page, then the dialog in the middle.
        // A dialog 400 wide on a picture 1280 wide starts at 440. The block ends the painter
        // before the picture is saved.
        QPainter paint(&picture);
        const QImage dialog = grabShot(question);
        paint.fillRect(picture.rect(), QColor(0, 0, 0, 90));
        paint.drawImage((picture.width() - dialog.width()) / 2, (picture.height() - dialog.height()) / 2, dialog);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    saveArtifact(QStringLiteral("screen-sales-pos-dropcart-ar.png"), png);
    ASSERT_TRUE(click("dlg.yes"));
    ASSERT_TRUE(waitUntil([this] { return top() != page; }));
}

TEST_F(PosScreen, ACreditReturnTakenFromItsSourceInvoicePrintsNoBalanceAndKeepsTheStoredOne)
{
    std::optional<SourceInvoiceRow> credit;
    // Takes the first invoice on credit that names a debtor's account; once one is found, the
    // later rows are passed over.
    for (const SourceInvoiceRow &row : runTask(Api::sourceInvoices(1, 0)))
        if (!credit && row.howBill() == 2 && row.aidDebt() > 0)
            credit = row;
    ASSERT_TRUE(credit);
    // The customer is stored beforehand with a balance of 300 and the job sale. The return has to
    // change the job and leave the balance alone.
    Picked known;
    known.accountId = credit->aidDebt();
    known.name = credit->csName().value_or(QString());
    known.balance = 300;
    runTask(OrvaneStore::touch(known, QStringLiteral("sale")));

    openPos(23, 13);
    ASSERT_TRUE(click("pos.retsrc"));
    const qint64 iid = credit->iid();
    ASSERT_TRUE(waitUntil([iid] { return sales_test::listsInvoice(iid); }));
    ASSERT_TRUE(sales_test::tapInvoice(iid));
    ASSERT_TRUE(waitUntil([this] { return top() == page && !s().lines.isEmpty() && !s().busy; }));
    ASSERT_TRUE(s().customer);
    EXPECT_EQ(s().customer->accountId, credit->aidDebt()) << "the credit invoice brings its customer";

    // Switched off after the source invoice has been read, which came from the server. From here
    // the document is saved and printed from what the page holds.
    AppSession::setOffline(true);
    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    ASSERT_TRUE(click("chk.payprint"));
    PrintPreviewPage *preview = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (preview = qobject_cast<PrintPreviewPage *>(top())) != nullptr; }));
    ASSERT_TRUE(preview->state().args.localDoc);
    const LocalDoc &doc = *preview->state().args.localDoc;
    for (const char *key : {"doc.AccBalanceBefore", "doc.AccBalance", "doc.AccBalanceAfter"}) {
        const QString *value = doc.fields.find(QString::fromLatin1(key));
        // A field that is absent gives null here, so the test tells an empty balance from one left
        // out of the document.
        ASSERT_NE(value, nullptr) << key;
        EXPECT_EQ(*value, "") << key << ": the source gave no balance to print";
    }
    EXPECT_EQ(*doc.fields.find("doc.HowBill"), "Credit");
    // The recent customers are updated apart from the preview. The first entry with the job ret is
    // the sign that the return has been noted, and the balance is read after that.
    ASSERT_TRUE(waitUntil([&] {
        const QList<RecentCustomer> recent = runTask(OrvaneStore::recent());
        return !recent.isEmpty() && recent[0].job == "ret";
    }));
    const QList<RecentCustomer> recent = runTask(OrvaneStore::recent());
    EXPECT_EQ(recent[0].picked.accountId, credit->aidDebt());
    EXPECT_DOUBLE_EQ(recent[0].picked.balance, 300) << "the stored balance is kept";
    widgets::pop(preview);
    // The save runs until the preview over it is closed.
    ASSERT_TRUE(waitUntil([this] { return !s().saving; }));
    // The flag belongs to the session and not to the page, so it is put back here.
    AppSession::setOffline(false);
}

TEST_F(PosScreen, NumberBoxesTakeWhatTheMoneyFormatCarriesAndEveryTotalShowsItWhole)
{
    useLook("en", "teal");
    openPos();
    ASSERT_TRUE(tapItem(1002));
    const double price = s().lines[0]->price;
    // A price of 0 would keep the line at 0 whatever the quantity, and the limit below would not
    // be reached.
    ASSERT_GT(price, 0);

    // The separators follow the language, so the English look set above is what makes this comma a
    // grouping sign.
    retype("pos.qty.0", "1,000");
    EXPECT_DOUBLE_EQ(s().lines[0]->qty, 1000) << "a grouped entry by the English separators";
    retype("pos.qty.0", "12.3456");
    // The fourth decimal is refused, not rounded: rounding would give 12.346.
    EXPECT_EQ(box("pos.qty.0")->text(), "12.345") << "a quantity takes three decimals";
    EXPECT_DOUBLE_EQ(s().lines[0]->qty, 12.345);

    // More digits than the box accepts. It stops at a length that depends on the price, so the
    // kept text is read back and not assumed.
    retype("pos.qty.0", QString(15, u'9'));
    const QString kept = box("pos.qty.0")->text();
    EXPECT_LE(kept.size(), NumText::maxIntegerDigits);
    EXPECT_DOUBLE_EQ(s().lines[0]->qty, kept.toDouble()) << "the refused digits left the text as it was";
    EXPECT_LT(s().lines[0]->qty * price, PosState::moneyLimit);
    // The lower bound guards the other side: a box that stopped after a few digits would also stay
    // under the limit.
    EXPECT_GT(s().lines[0]->qty * price, 1e11) << "the box took as many digits as the line can carry";

    settle();
    for (const char *id : {"pos.net", "pos.net2", "pos.tot", "pos.taxtot"}) {
        const FitText *figure = find<FitText>(id);
        ASSERT_NE(figure, nullptr) << id;
        // The text is fitted to its box; the half pixel allows for rounding in the measured width.
        EXPECT_LE(figure->fitted().naturalSize().width(), figure->contentsRect().width() + 0.5) << id;
        // In a box with no width the comparison above would say nothing about a readable figure.
        EXPECT_GT(figure->contentsRect().width(), 0) << id;
    }
    EXPECT_EQ(shown("pos.net"), netShown());

    ASSERT_TRUE(click("pos.save"));
    ASSERT_TRUE(waitFor("pos.checkout"));
    settle();
    for (const char *id : {"chk.net", "chk.rem", "chk.tot", "chk.tax"}) {
        const QLineEdit *figure = box(id);
        ASSERT_NE(figure, nullptr) << id;
        // These figures are edit boxes, which are measured with their own font; a wider text would
        // be cut off at the edge.
        EXPECT_LE(QFontMetricsF(figure->font()).horizontalAdvance(figure->text()), figure->contentsRect().width())
            << id << " " << figure->text().toStdString();
    }
    EXPECT_EQ(box("chk.net")->text(), netShown());
    page->back();
}
