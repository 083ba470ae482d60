/*
 * Checks that a receipt page turns into the right printer bytes and that those bytes reach the
 * print queue unchanged. The engine loads the page and captures it as pixels, EscPosJob builds a
 * job from them, and a decoder turns that job back into dots for comparison. The same page is then
 * printed through the engine, and the job that arrives must equal the one built here.
 */
#include "HostFixture.h"

#include "../print/CupsCapture.h"
#include "../print/EscPosDecoder.h"
#include "print/EscPosJob.h"
#include "print/PrintEngine.h"

using namespace std::chrono_literals;
using test_support::runTask;

namespace {

const char *receiptPage =
    "<!doctype html><html dir=\"rtl\"><head><meta charset=\"utf-8\"><style>body{margin:0;background:#fff;"
    "font-family:'DejaVu Sans'} .page{width:302px;padding:8px;box-sizing:border-box}"
    " h1{font-size:18px;text-align:center;background:#000;color:#fff}</style></head><body>"
    "<div class=\"page\"><h1>فاتورة ضريبية مبسطة</h1><p>صنف 1 — 15.00</p><p>الإجمالي: 15.00</p></div>"
    "</body></html>";

}

TEST_F(HostFixture, CapturedReceiptIsPrintedAsItsExactJob)
{
    REQUIRE_CUPS();
    PrintEngine engine;
    runTask(engine.load(receiptPage), 30s);
    const QString footer = "Call 055 123-4567\nشكراً لزيارتكم";
    const ThermalShot shot = runTask(engine.captureThermal(576, footer), 30s);
    ASSERT_EQ(shot.width, 576);
    // The page alone could be short, so the bound is modest: half of 576, or 288 rows.
    ASSERT_GT(shot.height, 576 * 0.5) << "the footer block adds to the page";
    // The elements added for the footer must be gone from the page after the capture, or a second
    // capture would include them.
    EXPECT_EQ(value("!!document.getElementById('__odft') || !!document.getElementById('__odftfont')"), false);

    const QByteArray expected = EscPosJob::build(shot.rgba, shot.width, shot.height, 1, true, 4, 0);
    const auto copies = escpos_decoder::decode(expected);
    ASSERT_EQ(copies.size(), 1);
    int black = 0;
    // Pixels are four bytes each in rows without padding, so at width 576 the pixel at x 2, y 1
    // starts at byte 2312.
    const auto *px = reinterpret_cast<const uchar *>(shot.rgba.constData());
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool want = EscPosJob::isBlack(px + (qsizetype(y) * shot.width + x) * 4);
            black += want;
            ASSERT_EQ(copies[0].rows[size_t(y)][size_t(x)], want) << x << "," << y;
        }
    EXPECT_GT(black, 2000) << "the receipt printed blank";

    // Rendering the same page again gives the same pixels, so the printed job
    // must be exactly the one built from this capture.
    CupsCapture capture;
    runTask(engine.printThermal(qEnvironmentVariable("QEL_CUPS_RECEIPT_QUEUE", "qel-receipt"), 576, 1, true, 4, footer, 0),
            30s);
    EXPECT_TRUE(capture.arrived(expected)) << capture.others().toStdString();
}
