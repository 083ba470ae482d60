/*
 * Drives the print preview page by its buttons and checks what it shows, requests and prints. A
 * case opens the page through openPreview or openInvoice, waits until the state or the failure
 * note has settled, and then clicks by object name. The load counter state().gen and the server's
 * request counts tell a new load from one that was skipped. The last case puts a fake print host
 * under the engine, which can draw pages but leaves the outcome of a print open.
 */
#include "ui/pages/sales/PrintPreviewPage.h"

#include "core/L.h"
#include "data/Data.h"
#include "net/NetLog.h"
#include "print/DocPrinter.h"
#include "print/FakePrintHost.h"
#include "print/PrinterSettings.h"
#include "session/AppSession.h"
#include "ui/PageHeader.h"
#include "ui/widgets.h"
#include "support/ScreenTest.h"
#include "ui/IcText.h"
#include "ui/pages/sales/PrintPreviewState.h"
#include "support/ImageBytes.h"

#include <QAbstractButton>
#include <QImage>
#include <gtest/gtest.h>
#include <optional>

using namespace test_support;

namespace {

// The fake server's book 1 of sales invoices offers "فاتورة ضريبية A4" (1, adopted) and the
// 80 mm receipt (2); document 5001 is one of its January invoices. No print host runs here:
// these cases end before a picture is needed, or look only at the page's state.
class PrintPreviewScreen : public ScreenTest {
protected:
    // emplace() discards the pending result of an earlier page, so a case that opens a second one
    // first pops the old page and waits on opened.
    PrintPreviewPage *openPreview(PrintPreviewArgs args)
    {
        page = new PrintPreviewPage(std::move(args));
        opened.emplace(open(page));
        return page;
    }

    PrintPreviewPage *openInvoice()
    {
        return openPreview({.tp = 22, .docId = 5001, .propId = 1, .title = QStringLiteral("Invoice 1")});
    }

    // Empty as long as no failure note exists, so waiting for a text here means waiting for the
    // failure.
    QString shownFailure() const
    {
        auto *note = find<IcText>("prn.empty");
        return note ? note->source() : QString();
    }

    // A missing button counts as disabled, so a false result does not prove that the button is
    // there.
    bool enabled(const QString &id) const
    {
        auto *button = page->findChild<QAbstractButton *>(id);
        return button && button->isEnabled();
    }

    // Reads the net log and not server.countOf, which already counts a request while its answer is
    // still delayed. The match is by substring and ignores case, so a Reports/PrintQuery entry
    // would count too.
    int answeredPrints() const
    {
        int count = 0;
        for (const NetLogEntry &entry : NetLog::snapshot())
            count += entry.path.contains(QStringLiteral("Reports/Print"), Qt::CaseInsensitive);
        return count;
    }

    QPointer<PrintPreviewPage> page;
    std::optional<Pending<QVariant>> opened;
};

}

TEST_F(PrintPreviewScreen, QueryWithoutADesignSaysSoWithoutAskingTheServer)
{
    // A query with reportId 0 names no design and brings no list, so the page can only end in its
    // note. The zero counts below show that it got there without a request.
    openPreview({.title = QStringLiteral("Statement"), .reportId = 0, .query = QStringLiteral(R"({"Aids":[4]})")});
    ASSERT_TRUE(waitUntil([&] { return !shownFailure().isEmpty(); }));
    EXPECT_EQ(shownFailure(), L::t("prn.noReports"));
    EXPECT_EQ(server.countOf("Reports/PrintQuery"), 0);
    EXPECT_EQ(server.countOf("Mobile/PrintReports"), 0);
    EXPECT_FALSE(enabled("prn.pick"));
    EXPECT_FALSE(enabled("prn.print"));
    // The printer settings stay within reach even when there is nothing to print.
    EXPECT_TRUE(enabled("prn.printer"));
    EXPECT_EQ(find<QWidget>("prn.page")->findChild<QWidget *>("prn.view"), nullptr);
}

TEST_F(PrintPreviewScreen, ThePrinterButtonOpensTheSettingsAndComesBackToThePreview)
{
    openPreview({.title = QStringLiteral("Statement"), .reportId = 0, .query = QStringLiteral(R"({"Aids":[4]})")});
    ASSERT_TRUE(waitUntil([&] { return !shownFailure().isEmpty(); }));
    ASSERT_TRUE(click("prn.printer"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "set.page"; }));
    widgets::pop(top());
    // The very same page object has to be on top again, not a new preview.
    ASSERT_TRUE(waitUntil([&] { return top() == page; }));
}

TEST_F(PrintPreviewScreen, ServerFailuresOfThePageReadAsTheirSentences)
{
    const struct Case {
        int status;
        QString expected;
    } cases[] = {
        {404, L::t("prn.serverOld")},
        {400, L::t("prn.loadFail")},
    };
    for (const Case &c : cases) {
        server.script("Reports/Print", fake::Answer::withStatus(c.status, "<html>no</html>"));
        openInvoice();
        // The note alone is not enough: the button checks below need a page that has also stopped
        // loading.
        ASSERT_TRUE(waitUntil([&] { return !page->state().busy && !shownFailure().isEmpty(); })) << c.status;
        // Only the start is compared, because a load failure may go on with the error's own text.
        EXPECT_TRUE(shownFailure().startsWith(c.expected)) << shownFailure().toStdString();
        EXPECT_FALSE(enabled("prn.print"));
        EXPECT_TRUE(enabled("prn.pick")) << "another design may still load";
        EXPECT_EQ(page->header()->title(), "Print — Invoice 1");
        // Closes the page and waits for its result, since the next pass overwrites both page and
        // opened.
        widgets::pop(page);
        ASSERT_TRUE(opened->wait());
    }
}

TEST_F(PrintPreviewScreen, ALateAnswerForAnEarlierDesignDoesNotReplaceTheNewerOne)
{
    // Only the first print request is slowed down, so the design picked second is answered first.
    server.script("Reports/Print", fake::Answer::delayed(1500));
    openInvoice();
    // The slow request must have reached the server before the other design is picked, or there
    // would be no late answer to test.
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Reports/Print") == 1; }));
    ASSERT_EQ(page->state().rid, 1) << "the adopted design comes first";
    ASSERT_TRUE(click("prn.pick"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    const QStringList options = dialogs().asked().back().options;
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0], QString::fromUtf8("★ فاتورة ضريبية A4"));
    answer(options[1]);

    ASSERT_TRUE(waitUntil([&] { return page->state().gen == 1; }));
    EXPECT_TRUE(page->state().html->contains(QString::fromUtf8("إيصال حراري 80 مم")));
    // Waits until both answers are logged. Without this the checks below could pass merely because
    // the late answer had not come yet.
    ASSERT_TRUE(waitUntil([&] { return answeredPrints() == 2; }, std::chrono::seconds(15)));
    settle();
    EXPECT_EQ(page->state().gen, 1) << "the earlier design's page was applied after the newer one";
    EXPECT_TRUE(page->state().html->contains(QString::fromUtf8("إيصال حراري 80 مم")));
    EXPECT_EQ(page->state().subtitle(), QString::fromUtf8("إيصال حراري 80 مم"));
    EXPECT_FALSE(page->state().busy);
}

TEST_F(PrintPreviewScreen, ChoosingTheDesignAlreadyShownLoadsNothing)
{
    openInvoice();
    ASSERT_TRUE(waitUntil([&] { return page->state().gen == 1; }));
    ASSERT_TRUE(click("prn.pick"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    // Option 0 is the adopted design, which openInvoice has already loaded, so both counts below
    // must stay at 1.
    answer(dialogs().asked().back().options[0]);
    settle();
    EXPECT_EQ(server.countOf("Reports/Print"), 1);
    EXPECT_EQ(page->state().gen, 1);
}

TEST_F(PrintPreviewScreen, OfflineAQueuedDocumentIsRenderedFromTheDesignsKeptOnTheDevice)
{
    AppSession::setOffline(true);
    openPreview({.tp = 22, .propId = 1, .title = QStringLiteral("17"), .localDoc = LocalDoc{}});
    ASSERT_TRUE(waitUntil([&] { return !shownFailure().isEmpty(); }));
    EXPECT_TRUE(shownFailure().contains(L::t("svc.printReports"))) << "never kept: " << shownFailure().toStdString();
    EXPECT_FALSE(enabled("prn.print"));
    widgets::pop(page);
    ASSERT_TRUE(opened->wait());

    AppSession::setOffline(false);
    // One fetch while online keeps the book's designs on the device, which is all that the second
    // opening has to work with.
    runTask(Data::printReports(22, 1));
    AppSession::setOffline(true);
    // Taken after that fetch, so any rise from here on would come from the offline page.
    const int fetched = server.countOf("Mobile/PrintReports");
    openPreview({.tp = 22, .propId = 1, .title = QStringLiteral("17"), .localDoc = LocalDoc{}});
    ASSERT_TRUE(waitUntil([&] { return page->state().gen == 1; }));
    EXPECT_EQ(server.countOf("Mobile/PrintReports"), fetched);
    EXPECT_EQ(page->state().rid, 1);
    EXPECT_TRUE(page->state().html->contains(QString::fromUtf8("فاتورة ضريبية A4")));
    EXPECT_EQ(shownFailure(), "");
}

namespace {

// CSS counts 96 pixels to an inch of 25.4 mm. An A4 sheet of 210 by 297 mm is thus about 793.7 by
// 1122.5 pixels, rounded to 794 by 1123 in the answers below.
constexpr double pxPerMm = 96 / 25.4;

// A print host that draws every page as a white A4 sheet and never answers a
// print, with the engine waiting only briefly for it.
struct SilentPrintHost {
    FakePrintHost host;

    // The engine outlives this object, so the short limits must be taken back or later tests would
    // run with them.
    ~SilentPrintHost()
    {
        DocPrinter::engine().setCallDeadline(PrintEngine::defaultCallDeadline);
        DocPrinter::engine().setPrintRunBound(PrintEngine::defaultPrintRunBound);
    }

    SilentPrintHost()
    {
        DocPrinter::engine().setCallDeadline(std::chrono::milliseconds(300));
        DocPrinter::engine().setPrintRunBound(std::chrono::milliseconds(300));
        // Tells the scripts apart by their text: the one that measures a box gets the A4 size, any
        // other gets 1.
        host.devTools["Runtime.evaluate"] = [](const FakePrintHost::Call &call) {
            if (call.params().value("expression").toString().contains("return {w:r.width,h:r.height}"))
                return FakePrintHost::value(QJsonObject{{"w", 210 * pxPerMm}, {"h", 297 * pxPerMm}});
            return FakePrintHost::value(1);
        };
        host.devTools["Page.getLayoutMetrics"] = [](const FakePrintHost::Call &) {
            return FakePrintHost::json({{"cssContentSize", QJsonObject{{"width", 794}, {"height", 1123}}}});
        };
        host.devTools["Page.captureScreenshot"] = [](const FakePrintHost::Call &) {
            QImage sheet(794, 1123, QImage::Format_RGB32);
            sheet.fill(Qt::white);
            return FakePrintHost::json({{"data", QString::fromLatin1(imageBytes(sheet).toBase64())}});
        };
        // Reports neither success nor a printer's failure, so the outcome stays unknown. The host
        // still records the call, which lets the test count it.
        host.methods["print"] = [](const FakePrintHost::Call &) { return MethodResult::notImplemented(); };
    }
};

}

TEST_F(PrintPreviewScreen, APrintThatMayHaveComeOutSaysSoAndOffersNoSecondCopy)
{
    // Created before the page opens, so that the fake host and the short limits are in place when
    // the page needs its picture.
    SilentPrintHost printer;
    PrinterSettings::setSheetPrinter("Office A4");
    LocalDoc doc;
    doc.fields = {{"doc.INum", "17"}};
    // With popAfterPrint a print known to have worked would close the preview. The page still
    // being open at the end shows that this one was not taken as such.
    openPreview({.tp = 22, .propId = 1, .title = QStringLiteral("17"), .localDoc = doc, .popAfterPrint = true});
    ASSERT_TRUE(waitUntil([&] { return page->state().ready && !page->state().busy; }, std::chrono::seconds(20)));

    ASSERT_TRUE(click("prn.print"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }, std::chrono::seconds(20)));
    const ScriptedDialogs::Asked notice = dialogs().asked().last();
    EXPECT_EQ(notice.kind, "message") << "a question would offer the system dialog and a second copy";
    EXPECT_EQ(notice.title, L::t("prn.title"));
    EXPECT_TRUE(notice.body.contains("Office A4")) << notice.body.toStdString();
    answer();
    settle();
    // One print call, no system dialog and a single message together prove that the print was not
    // tried again.
    EXPECT_EQ(printer.host.named("print").size(), 1u);
    EXPECT_TRUE(printer.host.named("dialog").empty());
    EXPECT_EQ(dialogs().asked().size(), 1);
    EXPECT_FALSE(opened->done()) << "a print not known to have come out keeps the preview";
    EXPECT_TRUE(enabled("prn.print"));
}
