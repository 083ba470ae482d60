/*
 * Runs DocPrinter::print() against a fake print host and checks which road a document takes
 * (thermal, silent or dialog) and what outcome the caller gets. A typical test stores printer
 * settings, builds a host that reports a page size, runs the print, then reads the recorded calls
 * or the returned outcome. Settings and engine time limits outlive one print, so the fixture
 * prepares the first and restores the second. One test sends real jobs to CUPS queues.
 */
#include "print/DocPrinter.h"

#include "CupsCapture.h"
#include "core/L.h"
#include "data/Settings.h"
#include "print/EscPosJob.h"
#include "print/FakePrintHost.h"
#include "print/PrintError.h"
#include "print/PrinterSettings.h"
#include "print/SpoolError.h"
#include "support/ImageBytes.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

using test_support::FakePrintHost;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

constexpr double pxPerMm = 96 / 25.4;

QByteArray receiptPng()
{
    QImage image(576, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    return test_support::imageBytes(image);
}

// A page of the given width in millimetres in a host that captures and prints.
struct PageHost {
    FakePrintHost host;
    QString printAnswer = "ok";

    explicit PageHost(double widthMm)
    {
        // Scripts are told apart by a piece of their text, which has to match what the engine
        // sends. One that matches neither piece gets the plain value 1.
        host.devTools["Runtime.evaluate"] = [widthMm](const FakePrintHost::Call &call) {
            const QString script = call.params().value("expression").toString();
            if (script.contains("return {w:r.width,h:r.height}"))
                return FakePrintHost::value(QJsonObject{{"w", widthMm * pxPerMm}, {"h", 120 * pxPerMm}});
            if (script.contains("__odftfont')"))
                return FakePrintHost::value(QJsonObject{{"x", 0}, {"y", 0}, {"w", widthMm * pxPerMm}, {"h", 40}});
            return FakePrintHost::value(1);
        };
        host.devTools["Page.captureScreenshot"] = [](const FakePrintHost::Call &) {
            return FakePrintHost::json({{"data", QString::fromLatin1(receiptPng().toBase64())}});
        };
        // Reads printAnswer when the call arrives, so a test may change it after construction. The
        // handler keeps a pointer to this PageHost, which must therefore stay where it was built.
        host.methods["print"] = [this](const FakePrintHost::Call &) { return MethodResult::success(printAnswer); };
    }

    // Works out the road from the calls the host recorded, not from the outcome, so it also
    // answers when the print failed. A silent print carries its printer, as in "silent:Office A4".
    QString road() const
    {
        if (!host.named("Page.captureScreenshot").empty())
            return "thermal";
        if (!host.named("print").empty())
            return "silent:" + host.named("print").at(0).arguments.value("printer").toString();
        if (!host.named("dialog").empty())
            return "dialog";
        return "none";
    }
};

class DocPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(Settings::init());
        runTask(L::setLang("en"));
    }
    void TearDown() override
    {
        // Two tests change these limits on the shared engine. Without the reset, a later test in
        // the same process would run under a call deadline of 200 ms.
        DocPrinter::engine().setCallDeadline(PrintEngine::defaultCallDeadline);
        DocPrinter::engine().setPrintRunBound(PrintEngine::defaultPrintRunBound);
    }
    TempDataDir dir;
};

}

namespace {

// Wraps the text in the Unicode marks of a left-to-right isolate, as the messages do with names
// and details. The marks are invisible, but the comparisons count them.
QString isolated(const QString &text) { return QChar(L::LRI) + text + QChar(L::PDI); }

}

// Widths 82 and 82.01 pin the limit for a roll: 82 mm still goes to the receipt printer, 82.01 to
// the sheet printer, and a wide page with no sheet printer set to the dialog. "WIN:" with no name
// after it counts as no receipt printer, and the SUNMI address does not take the thermal road
// either.
TEST_F(DocPrinterTest, RoadFollowsThePrintersAndTheRollWidth)
{
    struct Case {
        const char *mac;
        const char *sheetPrinter;
        double widthMm;
        QString road;
    } cases[] = {
        {"WIN:qel-no-such-printer", "", 80, "thermal"},
        {"WIN:qel-no-such-printer", "Office A4", 82, "thermal"},
        {"WIN:qel-no-such-printer", "Office A4", 82.01, "silent:Office A4"},
        {"WIN:qel-no-such-printer", "", 210, "dialog"},
        {"WIN:", "", 80, "dialog"},
        {"SUNMI:INNER", "", 58, "dialog"},
        {"SUNMI:INNER", "Office A4", 58, "silent:Office A4"},
        {"", "", 80, "dialog"},
    };
    for (const auto &c : cases) {
        // Both settings are written in every round, empty ones too, because a value left from the
        // round before would otherwise decide the road.
        PrinterSettings::setDefaultMac(c.mac);
        PrinterSettings::setSheetPrinter(c.sheetPrinter);
        PageHost page(c.widthMm);
        const PrintOutcome outcome = runTask(DocPrinter::print());
        EXPECT_EQ(page.road(), c.road) << c.mac << " / " << c.sheetPrinter << " / " << c.widthMm;
        if (c.road == "dialog") {
            EXPECT_EQ(outcome.kind, PrintOutcome::Kind::Printed);
            EXPECT_EQ(outcome.printer, "");
            EXPECT_EQ(outcome.failure, "");
        }
    }
}

// With no receipt printer and a 210 mm page, each round goes to the sheet printer. The host's
// answer then decides: "ok" is a print, "unavailable" becomes a sentence about a missing printer,
// and "other" is quoted in the message as it came.
TEST_F(DocPrinterTest, SilentRoadOutcomes)
{
    PrinterSettings::setSheetPrinter("Office A4");
    struct Case {
        QString answer;
        PrintOutcome expected;
    } cases[] = {
        {"ok", PrintOutcome::printed("Office A4")},
        {"unavailable",
         PrintOutcome::failed("Printing on \"" + isolated("Office A4") + "\" failed (The printer \""
                              + isolated("Office A4") + "\" is not installed on this computer now). Open the print dialog instead?")},
        {"other", PrintOutcome::failed("Printing on \"" + isolated("Office A4") + "\" failed (" + isolated("other")
                                       + "). Open the print dialog instead?")},
    };
    for (const auto &c : cases) {
        PageHost page(210);
        page.printAnswer = c.answer;
        const PrintOutcome outcome = runTask(DocPrinter::print());
        EXPECT_EQ(outcome.kind, c.expected.kind) << c.answer.toStdString();
        EXPECT_EQ(outcome.printer, c.expected.printer) << c.answer.toStdString();
        EXPECT_EQ(outcome.failure, c.expected.failure) << c.answer.toStdString();
        EXPECT_EQ(outcome.notice, "");
        EXPECT_EQ(outcome.ok(), c.expected.failure.isEmpty());
    }
}

// The host answers a print that has not begun within the call deadline as
// expired, so a print with no answer at all may be coming out of the printer:
// it must not read as a failure, which would offer the dialog and a second copy.
TEST_F(DocPrinterTest, APrintTheHostNeverAnswersMayHavePrinted)
{
    PrinterSettings::setSheetPrinter("Office A4");
    DocPrinter::engine().setCallDeadline(std::chrono::milliseconds(200));
    DocPrinter::engine().setPrintRunBound(std::chrono::milliseconds(300));
    PageHost page(210);
    // FakePrintHost takes "not implemented" as never answering: it keeps the reply and sends
    // nothing. The wait ends only through the engine's limits, cut to 200 and 300 ms here to keep
    // the test short.
    page.host.methods["print"] = [](const FakePrintHost::Call &) { return MethodResult::notImplemented(); };

    const PrintOutcome outcome = runTask(DocPrinter::print());

    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::MayHavePrinted);
    // ok() is false while failure is empty, so a caller has to look at kind or notice to recognise
    // this outcome.
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.printer, "Office A4");
    EXPECT_EQ(outcome.failure, "") << "a failure text would offer the print dialog";
    EXPECT_EQ(outcome.notice, "No answer came from the printer \"" + isolated("Office A4")
                                  + "\" in time: the document may still print. Check the printer before printing again");
    ASSERT_EQ(page.host.named("print").size(), 1u);
}

// A print the host has begun takes as long as the printer does: its answer is
// awaited well past the deadline of the other calls.
TEST_F(DocPrinterTest, APrintAnsweredAfterTheCallDeadlineStillCounts)
{
    PrinterSettings::setSheetPrinter("Office A4");
    const std::chrono::milliseconds callDeadline(200);
    DocPrinter::engine().setCallDeadline(callDeadline);
    DocPrinter::engine().setPrintRunBound(std::chrono::seconds(30));
    PageHost page(210);
    QObject test;  // no answer after the test is over
    page.host.methods["print"] = [&](const FakePrintHost::Call &) {
        // The host puts the reply into held once this handler has returned, so held.back() is this
        // print's reply when the timer fires. That is 3 * 200 = 600 ms after the call, past the
        // call deadline but well inside the 30 s bound.
        QTimer::singleShot(3 * callDeadline, &test, [&] { page.host.held.back()->success("ok"); });
        return MethodResult::notImplemented();
    };

    const PrintOutcome outcome = runTask(DocPrinter::print());

    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::Printed);
    EXPECT_EQ(outcome.printer, "Office A4");
}

TEST_F(DocPrinterTest, FailedMeasurementIsThrown)
{
    FakePrintHost host;
    host.devTools["Runtime.evaluate"] = [](const FakePrintHost::Call &) {
        return MethodResult::error("cdp_failed", "0x80004005");
    };
    PrinterSettings::setDefaultMac("WIN:qel-receipt");
    // The failed script leaves print() without a page width to choose a road by, and the error
    // comes out as an exception, not as a failed outcome.
    EXPECT_THROW(runTask(DocPrinter::print()), PrintError);
}

// The 72 mm page keeps each round on the thermal road. A printer goes by its stored name, or by
// its queue when that is empty. The last round shows both in one message: "Bar printer" outside,
// the queue "qel-gone" inside.
TEST_F(DocPrinterTest, ThermalRoadOnTheTestSpooler)
{
    REQUIRE_CUPS();
    const QString queue = qEnvironmentVariable("QEL_CUPS_RECEIPT_QUEUE", "qel-receipt");
    const QString offline = qEnvironmentVariable("QEL_CUPS_OFFLINE_QUEUE", "qel-offline");
    struct Case {
        QString mac;
        QString name;
        QString printer;
        QString failure;
    } cases[] = {
        {"WIN:" + queue, "Counter", "Counter", ""},
        {"WIN:" + queue, "", queue, ""},
        {"WIN:" + offline, "",  "",
         "Printing on " + isolated(offline) + " failed: "
             + "The printer \"" + isolated(offline) + "\" is offline or paused"
             + ". Open the system print dialog instead?"},
        {"WIN:qel-gone", "Bar printer", "",
         "Printing on " + isolated("Bar printer") + " failed: "
             + "The printer \"" + isolated("qel-gone") + "\" is not installed on this computer now"
             + ". Open the system print dialog instead?"},
    };
    for (const auto &c : cases) {
        PrinterSettings::setDefaultMac(c.mac);
        PrinterSettings::setDefaultName(c.name);
        PageHost page(72);
        CupsCapture capture;
        const PrintOutcome outcome = runTask(DocPrinter::print());
        EXPECT_EQ(outcome.printer, c.printer) << c.mac.toStdString();
        EXPECT_EQ(outcome.failure, c.failure) << c.mac.toStdString();
        if (c.failure.isEmpty()) {
            const QImage shot = QImage::fromData(receiptPng(), "PNG").convertToFormat(QImage::Format_RGBA8888);
            // Four bytes a pixel leave no padding at the end of a row, so the buffer holds exactly
            // 576 * 40 * 4 = 92160 bytes.
            const QByteArray rgba(reinterpret_cast<const char *>(shot.constBits()), shot.sizeInBytes());
            EXPECT_TRUE(capture.arrived(EscPosJob::build(rgba, 576, 40, 1, true, 4, 0))) << capture.others().toStdString();
        }
    }
}

TEST_F(DocPrinterTest, SpoolMessages)
{
    struct Case {
        // An exception_ptr lets one table hold errors of unrelated types. A SpoolError is worded
        // by its code, a PrintError gets a general sentence without its detail, another
        // std::exception shows its what(), and the thrown 42 becomes "?".
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {std::make_exception_ptr(SpoolError("missing", "POS")),
         "The printer \"" + isolated("POS") + "\" is not installed on this computer now"},
        {std::make_exception_ptr(SpoolError("paper", "POS")), "The printer \"" + isolated("POS") + "\" is out of paper"},
        {std::make_exception_ptr(SpoolError("offline", "POS")),
         "The printer \"" + isolated("POS") + "\" is offline or paused"},
        {std::make_exception_ptr(SpoolError("error", "POS")),
         "The printer \"" + isolated("POS") + "\" reports an error (cover, paper or connection)"},
        {std::make_exception_ptr(SpoolError("raw", "POS", "StartDoc 0x6ba")),
         "The printer \"" + isolated("POS") + "\" refused the direct send (" + isolated("StartDoc 0x6ba")
             + "). Its driver does not accept raw data: set it up again in the system's printer settings with the "
               "maker's driver or a raw (text only) one"},
        {std::make_exception_ptr(PrintError("no_webview", "WebView2 is missing")),
         "The program's print service could not start or stopped. Try again."},
        {std::make_exception_ptr(PrintError("busy", "")), "The document could not be prepared for printing."},
        {std::make_exception_ptr(std::runtime_error("disk full")), "disk full"},
        {std::make_exception_ptr(42), "?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(doc_printer::spoolMessage(c.error), c.text);
}
