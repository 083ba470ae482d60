/*
 * Opens the print preview page over a real WinPrintHost and follows a queued sale from its picture
 * to the printed job. openSale() starts the page, waitForPicture() waits until it is ready and
 * idle, and pickDesign() switches designs through the scripted dialog. The page's closing result
 * arrives in `opened`, so tests read it to tell whether the page stayed or closed. Printing tests
 * set the target queue in PrinterSettings before opening the page.
 */
#include "../print/CupsCapture.h"
#include "../print/Zbar.h"
#include "LoadedReceipt.h"

#include "core/L.h"
#include "print/DocPrinter.h"
#include "print/PrinterSettings.h"
#include "print/ZatcaQr.h"
#include "runner/WinPrintHost.h"
#include "support/Artifacts.h"
#include "support/ScreenTest.h"
#include "ui/PageHeader.h"
#include "ui/pages/sales/DocView.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui/pages/sales/PrintPreviewState.h"
#include "ui/pages/sales/SheetPicture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test_support;

namespace {

const QString receiptDesign = QString::fromUtf8("إيصال حراري 80 مم");

// The text the QR code must carry. Its 115.00 is the sum of the sale's lines in queuedSale(), 55 +
// 35 + 25, and the invoice test compares it with what is decoded from the picture.
QString zatcaText()
{
    return ZatcaQr::phase1Base64(QString::fromUtf8("مؤسسة الرواد التجارية"), "300000000000003", "2026-03-14T09:30:00Z",
                                 "115.00", "15.00");
}

// A queued sale as the point of sale hands it over, bound as the demo book's designs read it.
LocalDoc queuedSale()
{
    LocalDoc doc;
    doc.fields = {{"doc.INum", "17"}, {"doc.IDate", "2026-03-14"}, {"doc.Qr", ZatcaQr::pngDataUri(zatcaText())}};
    const char *names[] = {"أرز بسمتي 5 كغ", "زيت دوار الشمس", "سكر ناعم 2 كغ"};
    const char *totals[] = {"55.00", "35.00", "25.00"};
    for (int i = 0; i < 3; ++i)
        doc.rows.append({{"line.MatName", QString::fromUtf8(names[i])}, {"line.Total", totals[i]}});
    return doc;
}

// The preview over the real print host and the fake company server; book 1 of
// sales invoices offers the A4 tax invoice (adopted) and the 80 mm receipt.
class PrintPreviewOnHost : public ScreenTest {
protected:
    // The print host is built on `host`, so the base fixture is set up before it and torn down
    // after it.
    void SetUp() override
    {
        ScreenTest::SetUp();
        printHost = std::make_unique<WinPrintHost>(&host);
    }

    void TearDown() override
    {
        printHost.reset();
        ScreenTest::TearDown();
    }

    // Can be called again within a test: emplace drops the previous pending result, which should
    // have been waited for by then.
    PrintPreviewPage *openSale(bool direct = false, bool popAfterPrint = false)
    {
        page = new PrintPreviewPage({.tp = 22, .propId = 1, .title = QStringLiteral("17"), .localDoc = queuedSale(),
                                     .direct = direct, .popAfterPrint = popAfterPrint});
        opened.emplace(open(page));
        return page;
    }

    // `page` is a QPointer, so a page deleted during the wait reads as not ready instead of being
    // dereferenced.
    bool waitForPicture() const
    {
        return waitUntil([&] { return page && page->state().ready && !page->state().busy; }, 120s);
    }

    // Picks a design as a user would and returns once its picture is there. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void pickDesign(const QString &name)
    {
        // Read before the click: the old picture already satisfies waitForPicture(), so only the
        // step from gen to gen + 1 proves that the new design was taken up.
        const int gen = page->state().gen;
        ASSERT_TRUE(click("prn.pick"));
        ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
        answer(name);
        ASSERT_TRUE(waitUntil([&] { return page->state().gen == gen + 1; }, 30s));
        ASSERT_TRUE(waitForPicture());
    }

    // Needs a view that already holds its picture, so call it after waitForPicture().
    QImage picture() const { return page->docView()->findChild<SheetPicture *>()->image(); }

    std::unique_ptr<WinPrintHost> printHost;
    QPointer<PrintPreviewPage> page;
    std::optional<Pending<QVariant>> opened;
};

}

TEST_F(PrintPreviewOnHost, QueuedSaleIsRenderedOnTheDeviceAsA4InvoiceWithItsZatcaCodeAndAsReceipt)
{
    for (const QString lang : {"ar", "en"}) {
        useLang(lang);
        openSale();
        ASSERT_TRUE(waitForPicture()) << lang.toStdString();
        EXPECT_EQ(page->state().rid, 1);
        EXPECT_EQ(page->header()->title(), L::t("prn.title") + " — 17");
        EXPECT_TRUE(page->findChild<QAbstractButton *>("prn.print")->isEnabled());
        // Decoded from the pixels of the preview, so this also proves that the code survives
        // rendering at a readable size.
        const std::optional<QByteArray> code = zbarDecode(picture());
        ASSERT_TRUE(code) << "no QR code in the previewed invoice";
        EXPECT_EQ(QString::fromLatin1(*code), zatcaText());
        savePicture("sales", "preview-a4");
        // Kept for the comparison below: 80 mm against 210 mm is a ratio of about 0.38, under the
        // half that is allowed.
        const int sheetWidth = picture().width();

        pickDesign(receiptDesign);
        EXPECT_EQ(page->state().rid, 2);
        EXPECT_LT(picture().width(), sheetWidth / 2) << "a roll is pictured at its own width";
        savePicture("sales", "preview-receipt");
        // Closing the page settles `opened`; waiting for it keeps the two languages' pages from
        // overlapping.
        widgets::pop(page);
        ASSERT_TRUE(opened->wait());
    }
}

TEST_F(PrintPreviewOnHost, ReceiptPrintsThroughTheEngineIntoTheTestCupsd)
{
    REQUIRE_CUPS();
    PrinterSettings::setDefaultMac("WIN:" + qEnvironmentVariable("QEL_CUPS_RECEIPT_QUEUE", "qel-receipt"));
    openSale();
    ASSERT_TRUE(waitForPicture());
    pickDesign(receiptDesign);

    CupsCapture capture;
    // Picking the design has already asked one question, so the check is against this count and
    // not against zero.
    const qsizetype asked = dialogs().asked().size();
    ASSERT_TRUE(click("prn.print"));
    // Checked straight after the click, before the event loop is run again by a wait.
    EXPECT_FALSE(page->findChild<QAbstractButton *>("prn.print")->isEnabled()) << "inert while printing";
    ASSERT_TRUE(waitUntil([&] { return !page->state().busy; }, 120s));
    EXPECT_EQ(dialogs().asked().size(), asked) << dialogs().asked().last().body.toStdString();
    EXPECT_FALSE(opened->done()) << "without popAfterPrint the preview stays";

    // The page stays loaded in the engine, and capturing it again gives the same dots.
    const LoadedReceipt expected = LoadedReceipt::capture();
    ASSERT_TRUE(capture.arrived(expected.job)) << capture.others().toStdString();
    const QImage printed = expected.printed();
    // The spooled image must match the fresh capture dot for dot in size, so scaling on the way to
    // the queue would show here.
    ASSERT_FALSE(printed.isNull()) << "one copy";
    ASSERT_EQ(printed.width(), expected.shot.width);
    ASSERT_EQ(printed.height(), expected.shot.height);
    QByteArray png;
    QBuffer buffer(&png);
    printed.save(&buffer, "PNG");
    saveArtifact("preview-receipt-spooled.png", png);
}

TEST_F(PrintPreviewOnHost, AFailedPrintOffersTheSystemDialogAndNoLeavesThePageAsItWas)
{
    PrinterSettings::setDefaultMac("WIN:qel-no-such-queue");
    // popAfterPrint is on, so a page that is still open at the end is due to the failure and not
    // to the setting.
    openSale(false, true);
    ASSERT_TRUE(waitForPicture());
    pickDesign(receiptDesign);
    const qsizetype asked = dialogs().asked().size();
    ASSERT_TRUE(click("prn.print"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }, 60s));
    ASSERT_EQ(dialogs().asked().size(), asked + 1);
    const ScriptedDialogs::Asked question = dialogs().asked().last();
    EXPECT_EQ(question.kind, "ask");
    EXPECT_EQ(question.title, L::t("error"));
    EXPECT_TRUE(question.body.contains("qel-no-such-queue")) << question.body.toStdString();
    EXPECT_EQ(question.yes, L::t("prn.sysDialog"));
    EXPECT_EQ(question.no, L::t("cancel"));
    // Declining must leave everything as it was; settle() gives a wrongly closing page the time to
    // do so before the checks.
    answer(false);
    settle();
    EXPECT_FALSE(opened->done()) << "a failed print never closes the page";
    EXPECT_TRUE(page->findChild<QAbstractButton *>("prn.print")->isEnabled());
    EXPECT_EQ(page->state().rid, 2);
}

TEST_F(PrintPreviewOnHost, DirectPrintStartsByItselfOnceAndClosesWithTrue)
{
    QEL_NEED_SERVICE(!qEnvironmentVariableIsEmpty("CUPS_SERVER"), "the test cupsd (CUPS_SERVER)");
    PrinterSettings::setSheetPrinter("qel-test");
    openSale(true, true);
    // Nothing is clicked here. The page may be gone once this returns, so the checks after it read
    // only the result and the dialogs.
    ASSERT_TRUE(opened->wait(180s)) << "the preview did not print and close by itself";
    EXPECT_EQ(opened->value(), QVariant(true));
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(PrintPreviewOnHost, ADesignPickedWhileTheFirstIsStillPicturedTakesItsPlace)
{
    openSale();
    // The first design's view is there and the engine is drawing it.
    ASSERT_TRUE(waitUntil([&] { return page->docView() && page->docView()->capturesAsked() > 0; }, 60s));
    // A capture asked for but not taken means the pick below really falls in the middle of the
    // drawing; without this the test could pass with nothing to replace.
    ASSERT_EQ(page->docView()->capturesTaken(), 0);
    ASSERT_TRUE(click("prn.pick"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(receiptDesign);
    ASSERT_TRUE(waitForPicture()) << "the late picture of the first design neither lands nor breaks the page";
    EXPECT_EQ(page->state().rid, 2);
    // One capture on the current view: the receipt's own, with none counted from the first design.
    EXPECT_EQ(page->docView()->capturesTaken(), 1);
    EXPECT_TRUE(page->findChild<QAbstractButton *>("prn.print")->isEnabled());
    settle();
}
