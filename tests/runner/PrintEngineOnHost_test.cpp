/*
 * Drives a PrintEngine against the host that HostFixture provides, with real HTML documents for a
 * roll and for an A4 sheet. A document has to be loaded first, because measuring, previewing, PDF
 * output and the dialog all work on the page loaded last. Each engine call returns a task that
 * runTask drives to its end within callBound. The last test shows that queued jobs run in turn and
 * that one timing out does not block the next.
 */
#include "HostFixture.h"

#include "print/PrintEngine.h"
#include "support/Artifacts.h"

#include <QApplication>
#include <QImage>

#include <gmock/gmock.h>

using namespace std::chrono_literals;
using test_support::runTask;

namespace {

// Row i costs i * 5, so the twelve rows add up to 5 * 78 = 390, the total printed below the table.
// The style has no @page rule, which leaves the page size to be found from the .page element.
QString receipt()
{
    QString lines;
    for (int i = 1; i <= 12; ++i)
        lines += QString("<tr><td>صنف %1</td><td style=\"text-align:left\">%2.00</td></tr>").arg(i).arg(i * 5);
    return "<!doctype html><html dir=\"rtl\"><head><meta charset=\"utf-8\"><style>body{margin:0;background:#fff;"
           "font-family:'DejaVu Sans'} .page{width:80mm;padding:3mm;box-sizing:border-box} table{width:100%}"
           " h1{font-size:16px;text-align:center;background:#000;color:#fff}</style></head><body>"
           "<div class=\"page\"><h1>فاتورة ضريبية مبسطة</h1><table>" +
           lines + "</table><p>الإجمالي: 390.00</p></div></body></html>";
}

const char *a4 = "<!doctype html><html><head><style>@page{size:A4;margin:0} body{margin:0}</style></head><body>"
                 "<div class=\"page\" style=\"width:210mm;height:297mm;padding:20mm;box-sizing:border-box\">"
                 "<h1>Invoice 1001</h1><p>Customer: Example Trading</p></div></body></html>";

}

TEST_F(HostFixture, TheEngineMeasuresAndPreviewsAnEightyMillimetreReceipt)
{
    PrintEngine engine;
    runTask(engine.load(receipt()), callBound);

    // The border-box sizing keeps the 3 mm padding inside the 80 mm, so the measured width is 80
    // and not 86.
    const Sheet sheet = runTask(engine.measure(), callBound);
    EXPECT_NEAR(sheet.width, 80, 0.1) << sheet.text().toStdString();
    EXPECT_GT(sheet.height, 40);

    const PreviewShot shot = runTask(engine.preview(1000, 2), callBound);
    test_support::saveArtifact("preview-receipt.png", shot.png);
    const QImage image = QImage::fromData(shot.png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(shot.width, 80 * 96 / 25.4 + 48, 1.5);  // the view is the sheet plus 48 px
    // The second argument of preview scales the pixels only: a view of about 350.4 px gives an
    // image about 701 pixels wide.
    EXPECT_EQ(image.width(), qRound(shot.width * 2));
    // Sampling every second pixel both ways reads a quarter of the image; the black heading band
    // alone supplies many dark samples.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500) << "the preview is blank";
    EXPECT_EQ(value("window.innerWidth + 'x' + window.innerHeight"), "1280x1800") << "the metrics were not cleared";
}

TEST_F(HostFixture, TheEngineRendersAnA4DocumentToPdfAndRollsGetTheirPageRuleForTheDialog)
{
    PrintEngine engine;
    runTask(engine.load(a4), callBound);
    const QByteArray pdf = runTask(engine._serial<QByteArray>([&] { return engine._pdf(); }), callBound);
    test_support::saveArtifact("document-a4.pdf", pdf);
    const Sheet fromPdf = PrintEngine::sheetFromPdf(pdf);
    EXPECT_NEAR(fromPdf.width, 210, 0.5);
    EXPECT_NEAR(fromPdf.height, 297, 0.5);
    EXPECT_EQ(runTask(engine.measure(), callBound).text(), "210.0x297.0mm");

    runTask(engine.load(receipt()), callBound);
    runTask(engine.showDialog(), callBound);
    // Only the start is compared, since the height that follows depends on how the text is laid
    // out.
    EXPECT_THAT(value("document.getElementById('__odpage').textContent").toString().toStdString(),
                testing::StartsWith("@page{size:80.00mm "));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QPrintDialog"))
            w->close();
}

TEST_F(HostFixture, AStuckJobFailsAtItsDeadlineAndTheNextJobRuns)
{
    PrintEngine engine;
    runTask(engine.load(receipt()), callBound);
    // Only the stuck call has the short deadline: on a busy machine the next job's calls
    // could overrun it. The deadline is set as the call starts, which can be after the load's
    // turn ends in the event loop.
    auto stuck = engine._serial<QVariant>([&] {
        engine.setCallDeadline(1500ms);
        auto call = engine._eval("new Promise(function(){})");
        engine.setCallDeadline(PrintEngine::defaultCallDeadline);
        return call;
    });
    // Requested before the stuck job is awaited, so it has to wait its turn behind it.
    auto next = engine.measure();
    try {
        runTask(std::move(stuck), callBound);
        FAIL() << "the promise settled";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "timeout");
    }
    EXPECT_NEAR(runTask(std::move(next), callBound).width, 80, 0.1);
}
