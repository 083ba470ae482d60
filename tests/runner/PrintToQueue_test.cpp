#include "HostFixture.h"

#include "print/PrintEngine.h"
#include "support/Services.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QPrintDialog>
#include <QRegularExpression>

#include <gmock/gmock.h>

#include <exception>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The jobs the private cupsd captured for a queue, by name.
QStringList capturedJobs(const QString &queue)
{
    return QDir(qEnvironmentVariable("QEL_CUPS_CAPTURE")).entryList({queue + "-*.job"}, QDir::Files, QDir::Name);
}

QByteArray readCaptured(const QString &name)
{
    QFile file(QDir(qEnvironmentVariable("QEL_CUPS_CAPTURE")).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pages of a PDF the queue received.
int pageCount(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++count;
    return count;
}

// The page of a job other tests may have sent too: their raw receipts are no PDF, and
// reading one for its page would throw.
std::optional<Sheet> sheetOf(const QByteArray &job)
{
    if (!job.startsWith("%PDF"))
        return std::nullopt;
    try {
        return PrintEngine::sheetFromPdf(job);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// A job that reached the queue after `before` and passes the check, within the bound.
QByteArray awaitJob(const QString &queue, const QStringList &before, const std::function<bool(const QByteArray &)> &wanted,
                    std::chrono::milliseconds bound)
{
    QByteArray found;
    test_support::waitUntil(
        [&] {
            for (const QString &name : capturedJobs(queue)) {
                if (before.contains(name))
                    continue;
                const QByteArray job = readCaptured(name);
                if (wanted(job)) {
                    found = job;
                    return true;
                }
            }
            return false;
        },
        bound);
    return found;
}

const char *queueReceipt = "<html><head><style>@page{size:80mm 150mm;margin:0} body{margin:0}</style></head>"
                      "<body><div class=\"page\" style=\"width:80mm;height:150mm\"><p>receipt</p></div></body></html>";

}

TEST_F(HostFixture, AnUnknownPrinterIsUnavailable)
{
    ASSERT_TRUE(load("<p>x</p>").isSuccess());
    const MethodResult result = call("print", QVariantMap{{"printer", "no-such-printer"}, {"widthIn", 3.0},
                                                           {"heightIn", 5.0}, {"landscape", false}});
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value, "unavailable");
}

TEST_F(HostFixture, PrintingToAQueueSendsAJobOfTheRequestedPageSize)
{
    QEL_NEED_SERVICE(!qEnvironmentVariableIsEmpty("CUPS_SERVER"), "the test cupsd (CUPS_SERVER)");
    ASSERT_TRUE(load(queueReceipt).isSuccess());

    struct Case {
        QString printer;
        QString queue;
    } cases[] = {{"qel-test", "qel-test"}, {"", "qel-test"}};  // empty: the default printer
    for (const Case &c : cases) {
        const QStringList before = capturedJobs(c.queue);
        const MethodResult result = call("print", QVariantMap{{"printer", c.printer}, {"widthIn", 80 / 25.4},
                                                               {"heightIn", 150 / 25.4}, {"landscape", false}});
        ASSERT_TRUE(result.isSuccess()) << result.code.toStdString() << result.message.toStdString();
        EXPECT_EQ(result.value, "ok");
        // Other tests print rolls and sheets of other sizes to the same queue meanwhile, so only
        // a job of the requested size is this one's; a print of the wrong size never arrives.
        const QByteArray job = awaitJob(c.queue, before, [](const QByteArray &pdf) {
            const std::optional<Sheet> sheet = sheetOf(pdf);
            return sheet && std::abs(sheet->width - 80) < 0.5 && std::abs(sheet->height - 150) < 0.5;
        }, callBound);
        EXPECT_FALSE(job.isEmpty()) << "no job of 80 x 150 mm reached " << c.queue.toStdString();
    }
}

TEST_F(HostFixture, TheEngineReportsAMissingPrinterAsItsFailureText)
{
    PrintEngine engine;
    test_support::runTask(engine.load(queueReceipt), callBound);
    EXPECT_EQ(test_support::runTask(engine.printSilent("no-such-printer"), callBound), QString("unavailable"));
}

// A roll printed at its exact height spills a sliver onto a second, blank page.
TEST_F(HostFixture, ASilentPrintOfARollKeepsItOnOnePage)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set: scripts/test starts a private cupsd (scripts/test.d/cups-start)";
    const QString roll = "<html><head><style>@page{size:80mm 381mm;margin:0} body{margin:0}</style></head><body>"
                         "<div class=\"page\" style=\"width:80mm;height:381mm;background:#fff\"><p>roll</p></div>"
                         "</body></html>";
    PrintEngine engine;
    test_support::runTask(engine.load(roll), callBound);
    const QStringList before = capturedJobs("qel-test");

    EXPECT_EQ(test_support::runTask(engine.printSilent("qel-test"), callBound), std::nullopt);

    const QByteArray job = awaitJob("qel-test", before, [](const QByteArray &pdf) {
        const std::optional<Sheet> sheet = sheetOf(pdf);
        return sheet && std::abs(sheet->width - 80) < 0.5 && sheet->height > 380;
    }, callBound);
    ASSERT_FALSE(job.isEmpty()) << "no job of the roll reached the queue";
    EXPECT_EQ(pageCount(job), 1);
}

// The engine gives up on a print that has not begun within its call deadline;
// one begun later would come out after the user was told it failed.
TEST_F(HostFixture, APrintNotBegunWithinTheEnginesDeadlineIsAnsweredExpired)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set: scripts/test starts a private cupsd (scripts/test.d/cups-start)";
    EXPECT_EQ(WinPrintHost::defaultPrintStartDeadline, PrintEngine::defaultCallDeadline);
    ASSERT_TRUE(load(queueReceipt).isSuccess());
    host->SetPrintStartDeadline(0ms);
    const MethodResult result = call("print", QVariantMap{{"printer", "qel-test"}, {"widthIn", 80 / 25.4},
                                                           {"heightIn", 150 / 25.4}, {"landscape", false}});
    EXPECT_EQ(result.code, "expired");
    EXPECT_EQ(result.message, "the print did not start within 0 s");
}

namespace {

QPrintDialog *openPrintDialog()
{
    QPrintDialog *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
            found = d;
    return found;
}

// Three A4 sheets, each its own page.
QString threeSheets()
{
    QString sheets;
    for (int i = 1; i <= 3; ++i)
        sheets += QString("<div class=\"page\" style=\"width:210mm;height:297mm;page-break-after:always\">"
                          "<h1>Statement sheet %1</h1></div>").arg(i);
    return "<html><head><style>@page{size:A4;margin:0} body{margin:0}</style></head><body>" + sheets
        + "</body></html>";
}

}

// The dialog stays open while the user chooses; a document loaded meanwhile
// must not be what it prints.
TEST_F(HostFixture, ThePrintDialogPrintsTheDocumentItWasOpenedFor)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set: scripts/test starts a private cupsd (scripts/test.d/cups-start)";
    // A roll of its own height, which no other test on this queue prints.
    const QString roll = "<html><head><style>@page{size:80mm 133mm;margin:0} body{margin:0}</style></head><body>"
                         "<div class=\"page\" style=\"width:80mm;height:133mm\"><p>receipt</p></div></body></html>";
    PrintEngine engine;
    test_support::runTask(engine.load(roll), callBound);
    test_support::runTask(engine.showDialog(), callBound);
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);

    test_support::runTask(engine.load(threeSheets()), callBound);
    EXPECT_EQ(test_support::runTask(engine.measure(), callBound).text(), "210.0x297.0mm");
    const QStringList before = capturedJobs("qel-test");
    dialog->accept();

    // The roll keeps its own page on the printer's paper: 80 mm by its height and the dialog's 2 mm.
    const QByteArray job = awaitJob("qel-test", before, [](const QByteArray &pdf) {
        const std::optional<Sheet> sheet = sheetOf(pdf);
        return sheet && std::abs(sheet->height - 135) < 0.5;
    }, callBound);
    ASSERT_FALSE(job.isEmpty()) << "the dialog printed nothing of the roll's size";
    EXPECT_NEAR(PrintEngine::sheetFromPdf(job).width, 80, 0.5);
    EXPECT_EQ(pageCount(job), 1) << "the dialog printed the document loaded after it opened";
    EXPECT_EQ(value("document.querySelectorAll('.page').length"), 3) << "the later document is still the host's";
    EXPECT_EQ(test_support::runTask(engine.measure(), callBound).text(), "210.0x297.0mm");
}

namespace {

// What pdfinfo says of a file: its "Pages" and "Page size" lines' values.
struct PdfInfo {
    QString pages;
    QString pageSize;
};

PdfInfo pdfInfo(const QString &path)
{
    QProcess info;
    info.start("pdfinfo", {path});
    info.waitForFinished(30000);
    PdfInfo found;
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("Pages:"))
            found.pages = line.section(':', 1).trimmed();
        if (line.startsWith("Page size:"))
            found.pageSize = line.section(':', 1).trimmed();
    }
    return found;
}

}

// Through the dialog to a PDF file, as a user saves a receipt: the roll's own
// page, not the paper the PDF writer offers, with the roll blown up to its width.
TEST_F(HostFixture, ARollPrintedThroughTheDialogToAPdfFileKeepsItsPage)
{
    QEL_NEED_SERVICE(!QStandardPaths::findExecutable("pdfinfo").isEmpty(), "pdfinfo (poppler-utils)");
    const QString roll = "<html><head></head><body style=\"margin:0\"><div class=\"page\" style=\"width:80mm;"
                         "height:150mm\"><p style=\"font:30px sans-serif\">RECEIPT</p></div></body></html>";
    PrintEngine engine;
    test_support::runTask(engine.load(roll), callBound);
    test_support::runTask(engine.showDialog(), callBound);
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    auto *printers = dialog->findChild<QComboBox *>("printers");
    auto *file = dialog->findChild<QLineEdit *>("filename");
    ASSERT_NE(printers, nullptr);
    ASSERT_NE(file, nullptr);
    // The list's last entry writes a PDF file.
    printers->setCurrentIndex(printers->count() - 1);
    ASSERT_TRUE(file->isEnabled()) << printers->currentText().toStdString();
    const QString path = dir.root() + "/receipt.pdf";
    file->setText(path);
    dialog->accept();

    ASSERT_TRUE(test_support::waitUntil([&] { return QFileInfo(path).size() > 0 && !pdfInfo(path).pages.isEmpty(); },
                                        callBound))
        << "no PDF was written";
    const PdfInfo info = pdfInfo(path);
    EXPECT_EQ(info.pages, "1");
    // In points: 80 mm wide, and as tall as the page's 150 mm and the dialog's 2 mm.
    const QStringList size = info.pageSize.split(' ');
    ASSERT_GE(size.size(), 3) << info.pageSize.toStdString();
    EXPECT_NEAR(size[0].toDouble(), 80 * 72 / 25.4, 0.5) << info.pageSize.toStdString();
    EXPECT_NEAR(size[2].toDouble(), 152 * 72 / 25.4, 0.5) << info.pageSize.toStdString();
}
