/*
 * Checks how a thermal receipt is captured from the browser page and turned into a print job. A
 * ReceiptHost answers the DevTools calls that PrintEngine makes: one script measures the receipt
 * box, a screenshot clipped to that box follows, and a second script takes the footer away again.
 * The tests read the recorded calls back as a trail and compare pixels, error messages and media
 * settings. Box and screenshot are read when a call arrives, so a test may change them after
 * building the fake but before starting the capture. The last test sends a job through CUPS.
 */
#include "print/PrintEngine.h"

#include "CupsCapture.h"
#include "EscPosDecoder.h"
#include "print/EscPosJob.h"
#include "print/FakePrintHost.h"
#include "print/PrintError.h"
#include "support/ImageBytes.h"
#include "support/RunTask.h"

#include <QImage>
#include <QPainter>
#include <gmock/gmock.h>

using test_support::FakePrintHost;
using test_support::runTask;
using testing::ElementsAre;

namespace {

QByteArray pngOf(const QImage &image) { return test_support::imageBytes(image); }

// The shades lie on both sides of the black and white limit of 160 that the last test uses: 0 and
// 100 print black, 170 prints white. At a height of 10 both dark blocks fall outside the picture
// and just the light line remains.
QImage receiptImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(10, 10, width / 2, 20, Qt::black);
    painter.fillRect(width - 30, height - 40, 20, 30, QColor(100, 100, 100));
    painter.fillRect(0, height / 2, width, 3, QColor(170, 170, 170)); // light grey: prints white
    return image;
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

bool isReceiptBox(const FakePrintHost::Call &call)
{
    // The measuring and the clean-up script both arrive as Runtime.evaluate, and this fragment
    // picks out the first. If the engine's script text changes, this must change with it, or the
    // script gets the plain reply 1 instead of the box.
    return call.params().value("expression").toString().contains("__odftfont')");
}

bool isCleanup(const FakePrintHost::Call &call)
{
    return call.params().value("expression").toString().startsWith("(function(){var o=document.getElementById('__odft')");
}

struct ReceiptHost {
    FakePrintHost host;
    // 400 CSS pixels at 576 / 302 dots per pixel give 762.9, hence the screenshot height of 763
    // below.
    QJsonValue box = QJsonObject{{"x", 8}, {"y", 12.5}, {"w", 302}, {"h", 400}};
    QByteArray png = pngOf(receiptImage(576, 763));
    bool failCleanup = false;

    // Both handlers keep the address of this object, so a ReceiptHost must not be copied or moved
    // once built. The tests declare it before the engine, so it is also destroyed after it.
    ReceiptHost()
    {
        host.devTools["Runtime.evaluate"] = [this](const FakePrintHost::Call &call) {
            if (isReceiptBox(call))
                return FakePrintHost::value(box);
            if (isCleanup(call) && failCleanup)
                return MethodResult::error("cdp_failed", "0x80004005");
            return FakePrintHost::value(1);
        };
        host.devTools["Page.captureScreenshot"] = [this](const FakePrintHost::Call &) {
            return FakePrintHost::json({{"data", QString::fromLatin1(png.toBase64())}});
        };
    }

    QStringList trail() const { return host.devToolsTrail(); }
    // Gives the first measuring script, or an empty string when none was sent, so that a missing
    // call fails the comparison in the test.
    QString receiptScript() const
    {
        for (const auto &call : host.named("Runtime.evaluate"))
            if (isReceiptBox(call))
                return call.params().value("expression").toString();
        return {};
    }
};

// Media to print, measure, screenshot, clean-up, media back. A capture that fails after the
// screenshot leaves this same trail, so the trail alone does not show success.
const QStringList fullTrail{"Emulation.setEmulatedMedia", "Runtime.evaluate", "Page.captureScreenshot",
                            "Runtime.evaluate", "Emulation.setEmulatedMedia"};

// The expected values are "print" and then the empty string, which ends the emulation.
QStringList media(const FakePrintHost &host)
{
    QStringList out;
    for (const auto &call : host.named("Emulation.setEmulatedMedia"))
        out << call.params().value("media").toString();
    return out;
}

}

TEST(ThermalCapture, CapturesThePageAtThePrinterWidthWithTheFooter)
{
    ReceiptHost fake;
    PrintEngine engine;
    const ThermalShot shot = runTask(engine.captureThermal(576, "Call 055 123-4567\n\nFish & chips"));
    EXPECT_EQ(fake.trail(), fullTrail);
    EXPECT_THAT(media(fake.host), ElementsAre("print", ""));

    const QString script = fake.receiptScript();
    // This covers the arguments at the end of the script, not the function before them. Each
    // footer line becomes a div, the empty one holds a br, the ampersand is escaped, and the phone
    // number is isolated left to right so that its groups keep their order in right-to-left text.
    EXPECT_TRUE(script.endsWith(
        "(\"<div dir=\\\"auto\\\">Call <span dir=\\\"ltr\\\" style=\\\"unicode-bidi:isolate\\\">055 123-4567</span></div>"
        "<div><br></div><div dir=\\\"auto\\\">Fish &amp; chips</div>\",\"\",\"\\\"Segoe UI\\\",Tahoma,Arial,sans-serif\")"))
        << script.toStdString();

    const QJsonObject params = fake.host.named("Page.captureScreenshot").at(0).params();
    EXPECT_EQ(params.value("format").toString(), "png");
    EXPECT_TRUE(params.value("captureBeyondViewport").toBool());
    EXPECT_TRUE(params.value("fromSurface").toBool());
    const QJsonObject clip = params.value("clip").toObject();
    EXPECT_EQ(clip.value("x").toDouble(), 8);
    EXPECT_EQ(clip.value("y").toDouble(), 12.5);
    EXPECT_EQ(clip.value("width").toDouble(), 302);
    EXPECT_EQ(clip.value("height").toDouble(), 400);
    // About 1.907, which makes the 302 CSS pixels of the box exactly 576 dots wide.
    EXPECT_DOUBLE_EQ(clip.value("scale").toDouble(), 576.0 / 302);

    ASSERT_EQ(shot.width, 576);
    ASSERT_EQ(shot.height, 763);
    // The engine returns RGBA bytes without row padding, 576 * 763 * 4 = 1757952 of them, so the
    // source picture is brought into that layout before comparing.
    const QImage expected = receiptImage(576, 763).convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(shot.rgba, QByteArray(reinterpret_cast<const char *>(expected.constBits()), expected.sizeInBytes()));
}

TEST(ThermalCapture, ScreenshotsOfAnotherWidthAreResizedToThePrinter)
{
    struct Case {
        // The height follows the width in proportion: 800 * 576 / 600 = 768, and 451 * 384 / 300 =
        // 577.28 comes out as 577. The last case already has the right width and keeps its height.
        int pngWidth, pngHeight, dots, height;
    } cases[] = {{600, 800, 576, 768}, {300, 451, 384, 577}, {576, 10, 576, 10}};
    for (const auto &c : cases) {
        ReceiptHost fake;
        // Some ink in every one: a blank capture is refused.
        QImage image = receiptImage(c.pngWidth, c.pngHeight);
        // The painter is a temporary that ends with this statement, so the picture is finished
        // before pngOf encodes it.
        QPainter(&image).fillRect(0, 0, 4, 4, Qt::black);
        fake.png = pngOf(image);
        PrintEngine engine;
        const ThermalShot shot = runTask(engine.captureThermal(c.dots, ""));
        EXPECT_EQ(shot.width, c.dots) << c.pngWidth;
        EXPECT_EQ(shot.height, c.height) << c.pngWidth;
        EXPECT_EQ(shot.rgba.size(), qsizetype(shot.width) * shot.height * 4);
    }
}

TEST(ThermalCapture, BlankFooterAddsNoFooterBlock)
{
    for (const QString &footer : {QString(), QString("  \r\n \t ")}) {
        ReceiptHost fake;
        PrintEngine engine;
        runTask(engine.captureThermal(384, footer));
        EXPECT_TRUE(fake.receiptScript().endsWith("(\"\",\"\",\"\\\"Segoe UI\\\",Tahoma,Arial,sans-serif\")"));
    }
}

// Whichever step fails, the clean-up script runs and then the media is reset. A box that is absent
// or too small, or a script that throws, stops the capture before the screenshot, so those trails
// have four calls instead of five.
TEST(ThermalCapture, FailuresStillRemoveTheFooterAndResetTheMedia)
{
    struct Case {
        const char *name;
        std::function<void(ReceiptHost &)> spoil;
        const char *message;
        QStringList trail;
    } cases[] = {
        {"narrow", [](ReceiptHost &f) { f.box = QJsonObject{{"x", 0}, {"y", 0}, {"w", 9.5}, {"h", 400}}; },
         "empty page", {"Emulation.setEmulatedMedia", "Runtime.evaluate", "Runtime.evaluate", "Emulation.setEmulatedMedia"}},
        {"short", [](ReceiptHost &f) { f.box = QJsonObject{{"x", 0}, {"y", 0}, {"w", 302}, {"h", 2}}; },
         "empty page", {"Emulation.setEmulatedMedia", "Runtime.evaluate", "Runtime.evaluate", "Emulation.setEmulatedMedia"}},
        {"no box", [](ReceiptHost &f) { f.box = QJsonValue(); }, "empty page",
         {"Emulation.setEmulatedMedia", "Runtime.evaluate", "Runtime.evaluate", "Emulation.setEmulatedMedia"}},
        {"not a png", [](ReceiptHost &f) { f.png = "GIF89a"; }, "the screenshot is not a PNG image", fullTrail},
        {"script throws",
         [](ReceiptHost &f) {
             // A script error arrives as a normal reply holding exceptionDetails, not as a failed
             // call, so the whole handler is replaced here. The clean-up still gets its 1.
             f.host.devTools["Runtime.evaluate"] = [](const FakePrintHost::Call &call) {
                 if (isReceiptBox(call))
                     return FakePrintHost::json({{"exceptionDetails", QJsonObject{{"text", "boom"}}}});
                 return FakePrintHost::value(1);
             };
         },
         "script: {\"text\":\"boom\"}",
         {"Emulation.setEmulatedMedia", "Runtime.evaluate", "Runtime.evaluate", "Emulation.setEmulatedMedia"}},
        {"failing clean-up keeps the capture's failure", [](ReceiptHost &f) { f.png = "x", f.failCleanup = true; },
         "the screenshot is not a PNG image", fullTrail},
        {"white", [](ReceiptHost &f) { f.png = pngOf(filled(576, 763, Qt::white)); }, "the receipt came out blank",
         fullTrail},
        {"grey too light to print", [](ReceiptHost &f) { f.png = pngOf(filled(576, 763, QColor(170, 170, 170))); },
         "the receipt came out blank", fullTrail},
    };
    for (const auto &c : cases) {
        ReceiptHost fake;
        c.spoil(fake);
        PrintEngine engine;
        try {
            runTask(engine.captureThermal(576, "footer"));
            // Unlike FAIL, this does not leave the test, so the trail and media checks and the
            // remaining cases still run.
            ADD_FAILURE() << c.name << ": the capture did not fail";
        } catch (const PrintError &e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
        EXPECT_EQ(fake.trail(), c.trail) << c.name;
        EXPECT_THAT(media(fake.host), ElementsAre("print", "")) << c.name;
    }

    ReceiptHost fake;
    fake.failCleanup = true;
    PrintEngine engine;
    EXPECT_EQ(runTask(engine.captureThermal(576, "")).width, 576) << "a failing clean-up does not fail a capture";
}

// A capture that came out blank is never sent: the print fails before the
// spooler is reached (a send would fail otherwise, the queue does not exist).
TEST(ThermalCapture, AReceiptTooLongToCaptureFailsBeforeAnyCapture)
{
    ReceiptHost receipt;
    // At 96 CSS pixels to the inch, 500000 / 96 * 0.0254 gives the 132.3 m of the message. The box
    // alone is enough to refuse the capture.
    receipt.box = QJsonObject{{"x", 8}, {"y", 12.5}, {"w", 302}, {"h", 500000}};
    PrintEngine engine;
    try {
        runTask(engine.captureThermal(576, ""));
        FAIL() << "captured";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "capture");
        EXPECT_EQ(e.message(), "the document is 132.3 m long; a capture may be at most 5 m");
    }
    EXPECT_TRUE(receipt.host.named("Page.captureScreenshot").empty());
}

TEST(ThermalCapture, ABlankCaptureFailsThePrintInsteadOfPrintingBlankPaper)
{
    ReceiptHost fake;
    fake.png = pngOf(filled(576, 763, Qt::white));
    PrintEngine engine;
    try {
        runTask(engine.printThermal("no such queue here", 576, 1, true, 4, "", 0));
        FAIL() << "a blank receipt was sent";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "capture");
        EXPECT_EQ(e.message(), "the receipt came out blank");
    }
    EXPECT_THAT(media(fake.host), ElementsAre("print", ""));
}

TEST(ThermalCapture, PrintedReceiptArrivesAsTheJobOfTheCapture)
{
    REQUIRE_CUPS();
    ReceiptHost fake;
    PrintEngine engine;
    const QString queue = qEnvironmentVariable("QEL_CUPS_RECEIPT_QUEUE", "qel-receipt");
    const QImage image = receiptImage(576, 763).convertToFormat(QImage::Format_RGBA8888);
    const QByteArray rgba(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    // Copies and options repeat those of the printThermal call below, so change the two together.
    // The height is not passed there: the engine takes it from the screenshot.
    const QByteArray expected = EscPosJob::build(rgba, 576, 763, 2, true, 5, 1);

    CupsCapture capture;
    runTask(engine.printThermal(queue, 576, 2, true, 5, "", 1));
    EXPECT_TRUE(capture.arrived(expected)) << capture.others().toStdString();

    // The job that arrived was compared with these bytes, so decoding them shows what the printer
    // is told to draw, once for each of the two copies.
    const auto copies = escpos_decoder::decode(expected);
    ASSERT_EQ(copies.size(), 2);
    for (const auto &copy : copies)
        for (int y = 0; y < int(copy.rows.size()); ++y)
            for (int x = 0; x < 576; ++x) {
                // Rows past the picture's 763 must stay white.
                const bool black = y < 763 && qGray(image.pixel(x, y)) < 160;
                ASSERT_EQ(copy.rows[size_t(y)][size_t(x)], black) << x << "," << y;
            }
}
