/*
 * Follows one sale from the offline point of sale to paper and then to the server. Saving opens a
 * preview through a hook, the receipt design is picked there, and the print host sends the job to
 * a test print queue. The printed dots are decoded again to read the QR code, whose seller, time
 * and amounts must match the sale. Only then does the session go online, where two
 * synchronisations must leave a single document. The fixed clock, public number and lines make all
 * of these values predictable.
 */
#include "../print/CupsCapture.h"
#include "../print/Zbar.h"
#include "LoadedReceipt.h"

#include "core/Clock.h"
#include "core/L.h"
#include "data/Data.h"
#include "print/DocPrinter.h"
#include "print/PrinterSettings.h"
#include "print/ZatcaQr.h"
#include "runner/WinPrintHost.h"
#include "session/AppSession.h"
#include "support/Artifacts.h"
#include "support/ScreenTest.h"
#include "sync/SyncService.h"
#include "ui/pages/sales/PosState.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui/pages/sales/PrintPreviewState.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test_support;

namespace {

// Finishes at once with false, so the code that calls the preview hook does not wait for the page
// to close; the test follows the page through page and opened instead.
QCoro::Task<bool> notWaited() { co_return false; }

// A sale saved on the device while the server cannot be reached, printed from
// its own document through the real print host into the test cupsd.
class PosReceiptOnHost : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        printHost = std::make_unique<WinPrintHost>(&host);
        // The QR code carries the time of the sale, so the clock stands still at the moment
        // expected there, 2026-03-14T09:30:00Z.
        Clock::setSourceForTest([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 30)); });
    }

    void TearDown() override
    {
        // Runs against the order of set-up: the state with its hook goes first, then the print
        // host built over the base fixture's host, and the base last.
        state.reset();
        printHost.reset();
        Clock::resetForTest();
        ScreenTest::TearDown();
    }

    // The point of sale of the cash book, loaded online as on opening, then cut off.
    PosState &offlineSale()
    {
        PosHooks hooks;
        hooks.preview = [this](PrintPreviewArgs args, bool) {
            args.title = QStringLiteral("POS");
            page = new PrintPreviewPage(std::move(args));
            opened.emplace(open(page));
            return notWaited();
        };
        state = std::make_unique<PosState>(22, 11, std::move(hooks));
        PosState &s = *state;
        s.book = runTask(Data::bookDefaults(22, 11));
        s.resetAccs = runTask(Data::resetAccounts(22, 11));
        s.reports = runTask(Data::printReports(22, 11));
        s.taxRate = 15;
        AppSession::setOffline(true);
        // Asked only after the session is offline, so the invoice number has to be found without
        // the server.
        s.invNum = runTask(Data::maxNumInvoice(22, 11));
        // A number of the test's own, by which the sale is recognised both in the receipt's html
        // and among the server's documents.
        s.pubNum = 314001;
        const struct {
            qint64 mid;
            const char *name;
            double qty, price;
        } lines[] = {{1, "أرز بسمتي 5 كغ", 1, 57.5}, {2, "زيت دوار الشمس", 2, 17.25}, {3, "سكر ناعم 2 كغ", 1, 23}};
        // The lines come to 57.5 + 2 x 17.25 + 23 = 115.00. The prices include the 15 percent tax,
        // so its share is 115 x 15 / 115 = 15.00, the two amounts expected in the QR code.
        for (const auto &l : lines) {
            auto line = std::make_shared<PosState::Line>();
            line->mid = l.mid;
            line->name = QString::fromUtf8(l.name);
            line->qty = l.qty;
            line->price = l.price;
            s.lines.append(line);
        }
        return s;
    }

    bool waitForPicture() const
    {
        return waitUntil([&] { return page && page->state().ready && !page->state().busy; }, 120s);
    }

    std::unique_ptr<WinPrintHost> printHost;
    std::unique_ptr<PosState> state;
    // Turns null when the page is destroyed, which waitForPicture checks before reading its state.
    QPointer<PrintPreviewPage> page;
    // The pending result of opening the page, which completes once the page is popped.
    std::optional<Pending<QVariant>> opened;
};

}

TEST_F(PosReceiptOnHost, AnOfflineSalePrintsItsOwnReceiptAndReachesTheServerOnce)
{
    REQUIRE_CUPS();
    PrinterSettings::setDefaultMac("WIN:" + qEnvironmentVariable("QEL_CUPS_RECEIPT_QUEUE", "qel-receipt"));
    PosState &s = offlineSale();
    runTask(s._saveFromCheckout(true));
    ASSERT_TRUE(page) << "pay and print opens the preview";
    EXPECT_EQ(page->state().args.docId, 0);
    ASSERT_TRUE(waitForPicture());

    // The book's receipt design, chosen over the adopted A4 invoice.
    const int gen = page->state().gen;
    ASSERT_TRUE(click("prn.pick"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(QString::fromUtf8("إيصال حراري 80 مم"));
    // The preview was already ready with the first design, so waitForPicture alone could pass on
    // the old picture. The step in gen shows that the new choice has been taken up.
    ASSERT_TRUE(waitUntil([&] { return page->state().gen == gen + 1; }, 30s));
    ASSERT_TRUE(waitForPicture());
    ASSERT_TRUE(page->state().html->contains("314001")) << "the public number stands in for the server's";

    CupsCapture capture;
    ASSERT_TRUE(click("prn.print"));
    ASSERT_TRUE(waitUntil([&] { return !page->state().busy; }, 120s));
    // Built from the page the engine still holds after printing, so nothing else may be loaded
    // before this point.
    const LoadedReceipt expected = LoadedReceipt::capture();
    ASSERT_TRUE(capture.arrived(expected.job)) << capture.others().toStdString();
    const QImage printed = expected.printed();
    ASSERT_FALSE(printed.isNull()) << "one copy";
    EXPECT_EQ(printed.width(), expected.shot.width);
    EXPECT_EQ(printed.height(), expected.shot.height);
    // Read from the dots of the job rather than from the html, so the code must survive the
    // conversion to printer raster.
    const std::optional<QByteArray> code = zbarDecode(printed);
    ASSERT_TRUE(code) << "no QR code on the printed receipt";
    EXPECT_EQ(QString::fromLatin1(*code),
              ZatcaQr::phase1Base64(QString::fromUtf8("شركة الواحة للتجارة والتوزيع"), "310122393500003",
                                    "2026-03-14T09:30:00Z", "115.00", "15.00"));
    QByteArray png;
    QBuffer buffer(&png);
    printed.save(&buffer, "PNG");
    saveArtifact("sale-receipt.png", png);

    widgets::pop(page);
    ASSERT_TRUE(opened->wait());
    AppSession::setOffline(false);
    runTask(SyncService::trySync());
    // The second run finds the sale already sent and must not send it again.
    runTask(SyncService::trySync());
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1) << "pushed once";
    // Counts the documents held under the public number, apart from the count of save requests
    // above.
    int held = 0;
    for (const auto &d : server.companyOf("demo")->value("Documents").toArray())
        held += d.toObject().value("GetPubNum").toInteger() == 314001;
    EXPECT_EQ(held, 1);
}
