/*
 * Checks the printer test page in two stages: the body texts from TestReceipt::lines, and the
 * bitmap that TestReceipt::draw makes at the printer's width. The drawing is not compared with a
 * stored picture. Instead the tests recompute the layout from the width and look for rules, ink
 * and white margins where it puts them.
 */
#include "print/TestReceipt.h"

#include "core/L.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QImage>
#include <gtest/gtest.h>

using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

QImage imageOf(const Capture &c)
{
    // This QImage constructor only borrows the bytes of the capture; copy() gives the result its
    // own, so it may outlive c.
    return QImage(reinterpret_cast<const uchar *>(c.rgba.constData()), c.width, c.height, QImage::Format_RGBA8888)
        .copy();
}

bool rowIsRule(const QImage &img, int y)
{
    // Skips 14 pixels at each side, since a rule stops short of the paper's edge. The gaps between
    // letters keep a row of text from passing.
    for (int x = 14; x < img.width() - 14; ++x)
        if (qGray(img.pixel(x, y)) > 100)
            return false;
    return true;
}

}

TEST(TestReceipt, BodyLinesInEnglish)
{
    TempDataDir dir;
    // The language change is a task and must be complete before lines() is called.
    runTask(L::setLang("en"));
    const QDateTime at(QDate(2026, 3, 4), QTime(7, 5));
    struct Case {
        int width;
        const char *paper;
    } cases[] = {{576, "Paper width: 80 mm (576 dots)"},
                 {384, "Paper width: 58 mm (384 dots)"},
                 {512, "Paper width: 58 mm (512 dots)"}};
    for (const auto &c : cases) {
        const QStringList lines = TestReceipt::lines(c.width, "Counter", 3, at);
        // Stops the test before the indexing below could run past the end.
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], "Printer: " + L::part("Counter"));
        EXPECT_EQ(lines[1], c.paper);
        EXPECT_EQ(lines[2], "Copies: 3");
        EXPECT_EQ(lines[3], "2026/03/04  07:05");
        // The sample is always the Arabic text, whatever the language.
        EXPECT_EQ(lines[4], L::textsOf("set.testSample", false)[0]);
        EXPECT_EQ(lines[5], "ABCDEFG abcdefg 0123456789");
    }
}

// No language is set here, so the first and last texts are compared with what L returns for the
// current one.
TEST(TestReceipt, ArabicLinesKeepTheArabicSample)
{
    TempDataDir dir;
    const QStringList lines = TestReceipt::lines(576, "POS", 1, QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    EXPECT_EQ(lines[0], L::f("set.testPrinter", {"POS"}));
    EXPECT_TRUE(lines[0].contains("POS"));
    EXPECT_EQ(lines[3], "2026/12/31  23:59");
    EXPECT_EQ(lines[4], L::t("set.testSample"));
}

TEST(TestReceipt, DrawnAtThePrinterWidthWithTitleRulesAndText)
{
    TempDataDir dir;
    FakeClock clock;
    struct Case {
        int width;
        int height;
    } cases[] = {
        // 24 + 1.6 W/12 + 7 x 1.55 W/17 + 8, rounded down
        {576, 476},
        {384, 328},
    };
    // For 576 dots: 24 + 76.8 + 367.6 + 8 = 476.4, so 476 rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const Capture shot = runTask(TestReceipt::draw(c.width, "POS-80", 2));
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        ASSERT_EQ(shot.rgba.size(), qsizetype(c.width) * c.height * 4);
        const QImage img = imageOf(shot);
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(c.width - 1, c.height - 1), qRgb(255, 255, 255));

        // These repeat the layout's proportions. At 576 the title baseline is 88.8 and the step
        // about 52.5, which puts the rules near rows 109 and 435.
        const double titleBaseline = 12 + 1.6 * c.width / 12.0, step = 1.55 * c.width / 17.0;
        const int firstRule = int(titleBaseline + 0.4 * step), lastRule = int(titleBaseline + 6.6 * step);
        bool seenFirst = false, seenLast = false;
        // One row either way allows for rounding in the drawing.
        for (int dy = -1; dy <= 1; ++dy) {
            seenFirst |= rowIsRule(img, firstRule + dy);
            seenLast |= rowIsRule(img, lastRule + dy);
        }
        EXPECT_TRUE(seenFirst);
        EXPECT_TRUE(seenLast);

        // Every text line leaves ink above its baseline, centred within the margins.
        for (int line = 0; line <= 6; ++line) {
            const int baseline = int(titleBaseline + line * step);
            // Starting values for an empty range: with no ink right stays -1 and the assertion
            // below fails.
            int left = c.width, right = -1;
            for (int y = baseline - int(step * 0.5); y < baseline; ++y)
                for (int x = 0; x < c.width; ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        left = std::min(left, x), right = std::max(right, x);
            ASSERT_GE(right, 0) << "line " << line << " drew nothing";
            EXPECT_GE(left, 12) << "line " << line;
            EXPECT_LE(right, c.width - 12) << "line " << line;
            EXPECT_NEAR((left + right) / 2.0, c.width / 2.0, c.width / 10.0) << "line " << line;
        }
    }
}

// At 384 dots 200 wide letters cannot fit at normal size. White outer columns in each row show
// that nothing ran off the paper.
TEST(TestReceipt, LongPrinterNameIsShrunkAndCutToFit)
{
    TempDataDir dir;
    runTask(L::setLang("en"));
    const Capture shot = runTask(TestReceipt::draw(384, QString(200, 'W'), 1));
    const QImage img = imageOf(shot);
    for (int y = 0; y < img.height(); ++y) {
        EXPECT_EQ(img.pixel(0, y), qRgb(255, 255, 255)) << y;
        EXPECT_EQ(img.pixel(383, y), qRgb(255, 255, 255)) << y;
    }
}
