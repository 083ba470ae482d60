/*
 * Tests printing against real CUPS queues, the built-in printer probe against a stubbed native
 * channel, and the HTML made from receipt footers. The CUPS tests start with REQUIRE_CUPS; those
 * that send successfully create a CupsCapture before the send and then ask it for the exact bytes.
 * The probe test feeds its replies through one shared variable that the stub handler returns. The
 * footer test needs neither a store nor a printer and so uses no fixture.
 */
#include "print/Printers.h"

#include "CupsCapture.h"
#include "EscPosDecoder.h"
#include "core/L.h"
#include "data/Settings.h"
#include "native/ChannelMissing.h"
#include "native/NativeChannel.h"
#include "print/EscPosJob.h"
#include "print/PrinterSettings.h"
#include "print/SpoolError.h"
#include "print/TestReceipt.h"
#include "print/WinSpool.h"
#include "support/ImageBytes.h"
#include "support/Artifacts.h"
#include "support/FakeClock.h"
#include "support/TempDataDir.h"

#include <QImage>
#include <gtest/gtest.h>

using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

// Both queues can be renamed through the environment. The first has to accept jobs, while the
// second has to refuse them as offline for RefusedSendsNameTheirKind to pass.
const QString testQueue = qEnvironmentVariable("QEL_CUPS_QUEUE", "qel-test");
const QString offlineQueue = qEnvironmentVariable("QEL_CUPS_OFFLINE_QUEUE", "qel-offline");

class PrintersTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(Settings::init()); }
    TempDataDir dir;
    FakeClock clock;
};

QByteArray pngOf(const Capture &c)
{
    // The QImage only wraps the bytes of the capture, so they must outlive this call. Four bytes
    // per pixel with no row padding meets the 32-bit line alignment that this constructor expects.
    return test_support::imageBytes(
        QImage(reinterpret_cast<const uchar *>(c.rgba.constData()), c.width, c.height, QImage::Format_RGBA8888));
}

// Compares each decoded dot with the source pixel put through the same black test the job builder
// offers. Dots beyond the image must be white, which allows a copy to be padded. In an image 576
// wide, the pixel at x 1, y 2 starts at byte (2 * 576 + 1) * 4 = 4612.
void expectThresholded(const escpos_decoder::Copy &copy, const Capture &c)
{
    const auto *px = reinterpret_cast<const uchar *>(c.rgba.constData());
    int black = 0;
    for (int y = 0; y < int(copy.rows.size()); ++y)
        for (int x = 0; x < copy.width; ++x) {
            const bool want = x < c.width && y < c.height && EscPosJob::isBlack(px + (qsizetype(y) * c.width + x) * 4);
            black += want;
            ASSERT_EQ(copy.rows[size_t(y)][size_t(x)], want) << x << "," << y;
        }
    // Without a minimum of black dots, a blank drawing would match a blank job and pass.
    EXPECT_GT(black, 500);
}

// Hands the caught error back so the caller can inspect its parts. A function that returns a value
// cannot use ASSERT macros, so a send that unexpectedly succeeds is recorded with ADD_FAILURE and
// an error with empty parts is returned.
SpoolError sendError(const QString &printer)
{
    try {
        runTask(WinSpool::sendRaw(printer, WinSpool::receiptDocument, QByteArray("\x1b@", 2)));
    } catch (const SpoolError &e) {
        return e;
    }
    ADD_FAILURE() << "the send to " << printer.toStdString() << " did not fail";
    return SpoolError("", "");
}

}

TEST_F(PrintersTest, TestReceiptArrivesAsTheExactJobAndDecodesToTheImage)
{
    REQUIRE_CUPS();
    struct Case {
        int width;
        int copies;
        int feed;
        bool cut;
        int mode;
    } cases[] = {{576, 1, 4, true, 0}, {384, 2, 0, false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " dots, mode " << c.mode);
        // These must be stored before printTest, which is given only the id and the width; the
        // copies, feed, cut and mode of the job have to come from the settings.
        PrinterSettings::setCopies(c.copies);
        PrinterSettings::setFeedLines(c.feed);
        PrinterSettings::setCutPaper(c.cut);
        PrinterSettings::setRasterMode(c.mode);
        const QString id = PrinterSettings::winPrefix + testQueue;
        const Capture drawn = runTask(TestReceipt::draw(c.width, testQueue, c.copies));
        // printTest does not receive this drawing, so the job arrives as expected only if its own
        // receipt comes out identical, byte for byte.
        const QByteArray expected = EscPosJob::build(drawn.rgba, drawn.width, drawn.height, c.copies, c.cut, c.feed, c.mode);

        CupsCapture capture;
        runTask(Printers::printTest(id, c.width));
        ASSERT_TRUE(capture.arrived(expected)) << "other jobs: " << capture.others().toStdString();

        // Decoding the expected bytes is enough, since the assertion above has shown that the same
        // bytes arrived.
        const auto copies = escpos_decoder::decode(expected);
        ASSERT_EQ(copies.size(), c.copies);
        for (const auto &copy : copies) {
            EXPECT_EQ(copy.cut, c.cut);
            EXPECT_EQ(copy.feed, c.feed);
            expectThresholded(copy, drawn);
        }
        if (c.width == 576) {
            test_support::saveArtifact("test-receipt.png", pngOf(drawn));
            test_support::saveArtifact("test-receipt.escpos", expected);
        }
    }
}

TEST_F(PrintersTest, PrinterNamesIgnoreCase)
{
    REQUIRE_CUPS();
    CupsCapture capture;
    // The length is given because the job contains a zero byte, where a plain C string would end.
    // The space after \x00 also matters: without it the letters "ca" would be read as further hex
    // digits.
    const QByteArray job("\x1b@\x1d\x56\x42\x00 case", 11);
    runTask(WinSpool::sendRaw(testQueue.toUpper(), WinSpool::receiptDocument, job));
    EXPECT_TRUE(capture.arrived(job)) << capture.others().toStdString();
}

TEST_F(PrintersTest, RefusedSendsNameTheirKind)
{
    REQUIRE_CUPS();
    struct Case {
        QString printer;
        const char *kind;
    } cases[] = {{"qel-no-such-printer", "missing"}, {"", "missing"}, {offlineQueue, "offline"}};
    for (const auto &c : cases) {
        const SpoolError e = sendError(c.printer);
        EXPECT_EQ(e.kind(), c.kind) << c.printer.toStdString();
        EXPECT_EQ(e.printer(), c.printer.toStdString());
        // The third part of the message is empty for these errors, which is why the text ends in a
        // comma, a space and a bracket.
        EXPECT_EQ(std::string(e.what()), "SpoolError(" + std::string(c.kind) + ", " + c.printer.toStdString() + ", )");
    }
}

TEST_F(PrintersTest, ListPutsTheDefaultFirstThenSortsByName)
{
    REQUIRE_CUPS();
    // CUPS takes its default destination from LPDEST. It is removed before the first ASSERT, which
    // would leave the test early and let the value reach later tests.
    qputenv("LPDEST", testQueue.toUtf8());
    const QList<PrinterInfo> entries = runTask(Printers::list());
    qunsetenv("LPDEST");
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0].name, testQueue);
    EXPECT_EQ(entries[0].id, "WIN:" + testQueue);
    EXPECT_TRUE(entries[0].isDefault);
    for (qsizetype i = 1; i < entries.size(); ++i) {
        EXPECT_FALSE(entries[i].isDefault) << entries[i].name.toStdString();
        EXPECT_EQ(entries[i].id, "WIN:" + entries[i].name);
        // The default at index 0 stands outside the alphabetical order, so neighbours are compared
        // only from index 2 on.
        if (i > 1) {
            EXPECT_LT(entries[i - 1].name.toLower(), entries[i].name.toLower());
        }
    }
    EXPECT_FALSE(runTask(Printers::hasBuiltIn()));
}

namespace {

// answerInner ignores its arguments and returns whatever this holds at the time of the call, so
// each row must set it before checkInner runs.
QVariant innerReply;

QCoro::Task<QVariant> answerInner(QString, QVariant) { co_return innerReply; }

}

TEST_F(PrintersTest, BuiltInPrinterProbe)
{
    // A reply without ok set to true loses its other fields: "no service" and 384 come back as an
    // empty text and 0. Fields absent from a good reply get the same empty values.
    struct Case {
        QVariant reply;
        InnerPrinterCheck expected;
    } cases[] = {
        {QVariantMap{{"ok", true}, {"info", "T2 mini"}, {"paperDots", 384}, {"state", 1}}, {"T2 mini", true, 384, 1}},
        {QVariantMap{{"ok", true}}, {"", true, 0, 0}},
        {QVariantMap{{"ok", false}, {"info", "no service"}, {"paperDots", 384}}, {"", false, 0, 0}},
        {QVariant(), {"", false, 0, 0}},
    };
    NativeChannel::setHandler("rorod/print", &answerInner);
    for (const auto &c : cases) {
        innerReply = c.reply;
        const InnerPrinterCheck got = runTask(Printers::checkInner());
        EXPECT_EQ(got.info, c.expected.info);
        EXPECT_EQ(got.ok, c.expected.ok);
        EXPECT_EQ(got.paperDots, c.expected.paperDots);
        EXPECT_EQ(got.state, c.expected.state);
    }
    // With the stub gone, the probe must throw ChannelMissing rather than report a printer that is
    // not ok.
    NativeChannel::resetForTest();
    EXPECT_THROW(runTask(Printers::checkInner()), ChannelMissing);
}

TEST(FooterHtml, NumbersKeepTheirOrderAndTextIsEscaped)
{
    // Each line is trimmed and gets its own div, and an empty line becomes a div with a break. A
    // number run starts at a digit or a plus and ends at its last digit, keeping spaces, dashes,
    // dots and brackets in between. So "(+966) 11 222 / ext.5" leaves the first bracket outside
    // and gives two runs, split at the slash. Arabic and Persian digits count too, and quotes stay
    // unescaped.
    struct Case {
        QString footer;
        QString html;
    } cases[] = {
        {"Call 055 123-4567\r\n\n  Fish & <chips>  ",
         "<div dir=\"auto\">Call <span dir=\"ltr\" style=\"unicode-bidi:isolate\">055 123-4567</span></div>"
         "<div><br></div><div dir=\"auto\">Fish &amp; &lt;chips&gt;</div>"},
        {QString::fromUtf8("هاتف: ٠٥٥-١٢٣ شكراً"),
         QString::fromUtf8("<div dir=\"auto\">هاتف: <span dir=\"ltr\" style=\"unicode-bidi:isolate\">٠٥٥-١٢٣</span> "
                           "شكراً</div>")},
        {"(+966) 11 222 / ext.5",
         "<div dir=\"auto\">(<span dir=\"ltr\" style=\"unicode-bidi:isolate\">+966) 11 222</span> / ext."
         "<span dir=\"ltr\" style=\"unicode-bidi:isolate\">5</span></div>"},
        {"Tel +1 (555) 010.20, \"VIP\"",
         "<div dir=\"auto\">Tel <span dir=\"ltr\" style=\"unicode-bidi:isolate\">+1 (555) 010.20</span>, "
         "\"VIP\"</div>"},
        {QString::fromUtf8("۱۲–۳۴ and 7"),
         QString::fromUtf8("<div dir=\"auto\"><span dir=\"ltr\" style=\"unicode-bidi:isolate\">۱۲–۳۴</span> and "
                           "<span dir=\"ltr\" style=\"unicode-bidi:isolate\">7</span></div>")},
        {"Thanks", "<div dir=\"auto\">Thanks</div>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Printers::footerHtml(c.footer), c.html) << c.footer.toStdString();
}
