/*
 * Checks the Code 128 and QR pictures at each stage: the symbol values or modules, the SVG or PNG
 * made from them, and what an independent decoder reads back. Expected numbers are worked out by
 * hand or with qrcodegen, so they do not come from the code under test. The helpers build small
 * module patterns with known mask scores and render barcodes at a whole number of pixels per
 * module.
 */
#include "print/CodeImage.h"

#include "support/ImageBytes.h"
#include "support/Artifacts.h"

#include "support/QtPrinters.h"
#include "Zbar.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <qrcodegen.hpp>

namespace {

ModuleMatrix chessboard(int n)
{
    ModuleMatrix m(n, QList<bool>(n, false));
    // No two neighbours are equal, so there are no runs or blocks to score. With an even n exactly
    // half the modules are dark, 72 of 144 for 12, so the balance part is zero too.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            m[y][x] = (x + y) % 2 == 0;
    return m;
}

ModuleMatrix transposed(const ModuleMatrix &m)
{
    // Turns the finder row into a finder column, so the same score can be expected from the
    // vertical scan.
    ModuleMatrix t = m;
    for (int y = 0; y < m.size(); ++y)
        for (int x = 0; x < m.size(); ++x)
            t[x][y] = m[y][x];
    return t;
}

// A chessboard whose first row holds the finder-like pattern at its start.
ModuleMatrix chessboardWithFinderRow()
{
    ModuleMatrix m = chessboard(12);
    // The row holds six dark modules, as many as the chessboard row it replaces, and its longest
    // run is four. The finder pattern is therefore the one thing that scores.
    const bool pattern[12] = {true, false, true, true, true, false, true, false, false, false, false, true};
    for (int x = 0; x < 12; ++x)
        m[0][x] = pattern[x];
    return m;
}

QImage barcodeImage(const QString &text, bool caption = true)
{
    const QString svg = CodeImage::code128Svg(text, caption);
    static const QRegularExpression box(R"re(viewBox="0 0 (\d+) (\d+)")re");
    const auto size = box.match(svg);
    const int modules = size.captured(1).toInt();
    const int height = size.captured(2).toInt();
    // Three pixels per module keep the bar edges on whole pixels: "ABC" is 68 modules wide and
    // becomes 204 pixels. The SVG has no quiet zone of its own, so the margin supplies the white
    // space the decoder needs.
    const QImage drawn = imageOfDataUri(CodeImage::code128DataUri(text, caption), QSize(modules * 3, height * 2));
    return withMargin(drawn, 40);
}

}

TEST(CodeImage, Code128ValuesPickTheCodeSets)
{
    // 104 starts in set B, 105 in set C, 99 and 100 switch to C and B, and 106 is the stop. The
    // value before the stop is the check: for "ABC", (104 + 33 + 2 * 34 + 3 * 35) mod 103 = 310
    // mod 103 = 1. Four digits on their own start in C, but after a letter five digits stay in B
    // and six switch.
    struct Case {
        const char *text;
        QList<int> values;
    } cases[] = {
        {"12345", {105, 12, 34, 100, 21, 54, 106}},
        {"ABC", {104, 33, 34, 35, 1, 106}},
        {"AB123456", {104, 33, 34, 99, 12, 34, 56, 26, 106}},
        {"123", {104, 17, 18, 19, (104 + 17 + 2 * 18 + 3 * 19) % 103, 106}},
        {"1234", {105, 12, 34, (105 + 12 + 2 * 34) % 103, 106}},
        {"A12345", {104, 33, 17, 18, 19, 20, 21, (104 + 33 + 2 * 17 + 3 * 18 + 4 * 19 + 5 * 20 + 6 * 21) % 103, 106}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodeImage::code128Values(c.text), c.values) << c.text;
}

TEST(CodeImage, Code128RefusesTextOutsidePrintableAscii)
{
    // 0x7f is the first code past "~", the last printable character. An empty result from
    // code128Values has to carry through to the SVG, the data URI and the element.
    for (const QString &text : {QString(), QString("A\tB"), QString::fromUtf8("caf\u00e9"), QString("x\x7f")}) {
        EXPECT_TRUE(CodeImage::code128Values(text).isEmpty()) << text.toStdString();
        EXPECT_EQ(CodeImage::code128Svg(text, true), QString());
        EXPECT_EQ(CodeImage::code128DataUri(text, true), QString());
        EXPECT_EQ(CodeImage::forElement("barcode", text, ""), QString());
    }
}

TEST(CodeImage, Code128SvgFrame)
{
    const QString withCaption = CodeImage::code128Svg("ABC", true);
    // The width is five symbols of 11 modules plus a stop of 13, so 68. The caption adds 16 to the
    // height of 60 and is centred at 34.
    EXPECT_TRUE(withCaption.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 68 76\""));
    EXPECT_TRUE(withCaption.contains("preserveAspectRatio=\"none\" shape-rendering=\"crispEdges\""));
    EXPECT_TRUE(withCaption.contains("<text x=\"34\" y=\"73\" font-family=\"monospace\" font-size=\"13\" "
                                     "text-anchor=\"middle\" fill=\"#000\">ABC</text>"));
    // Five symbols of three bars each, the stop of four.
    EXPECT_EQ(withCaption.count("fill=\"#000\"/>"), 5 * 3 + 4);

    const QString bare = CodeImage::code128Svg("ABC", false);
    EXPECT_TRUE(bare.contains("viewBox=\"0 0 68 60\""));
    EXPECT_FALSE(bare.contains("<text"));
    EXPECT_TRUE(CodeImage::code128Svg("a<&\"b", true).contains(">a&lt;&amp;&quot;b</text>"));
    EXPECT_EQ(CodeImage::forElement("BARCODE", "ABC", "NoText"), CodeImage::code128DataUri("ABC", false));
    EXPECT_EQ(CodeImage::forElement("barcode", "ABC", ""), CodeImage::code128DataUri("ABC", true));
    EXPECT_EQ(CodeImage::forElement("image", "ABC", ""), QString());
}

// Every check value from 0 to 102 can appear, so many texts read back
// through an independent decoder cover the whole symbol table.
TEST(CodeImage, Code128ReadsBackWithZbar)
{
    QStringList texts{"12345", "ABC", "AB123456", "Hello, World!", "~`{|}^_[\\]@ ?>=<;:", "0000000000", "a1b2c3d4"};
    for (int check = 0; check < 103; ++check) {
        // Two characters after "Z" fix the check value: (104 + 58 + 2a + 3b) mod 103.
        [&] {
            for (int a = 0; a < 95; ++a)
                for (int b = 0; b < 95; ++b)
                    if ((104 + 58 + 2 * a + 3 * b) % 103 == check) {
                        texts.append(QString("Z") + QChar(a + 32) + QChar(b + 32));
                        return;
                    }
        }();
    }
    QSet<int> checks;
    QList<QImage> images;
    for (const QString &text : texts) {
        const QList<int> values = CodeImage::code128Values(text);
        // The check value stands just before the stop. Collecting it from the real output proves
        // below that the search reached all 103 values.
        checks.insert(values[values.size() - 2]);
        images.append(barcodeImage(text));
    }
    const QList<QByteArray> read = zbarDecodeAll(images);
    ASSERT_EQ(read.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(QString::fromLatin1(read[i]), texts[i]);
    EXPECT_EQ(checks.size(), 103);
    test_support::saveArtifact("code128.png", test_support::imageBytes(barcodeImage("INV-2024-000123")));
}

TEST(CodeImage, MaskScoreParts)
{
    ModuleMatrix dark(11, QList<bool>(11, true));
    struct Case {
        const char *name;
        ModuleMatrix modules;
        int score;
    } cases[] = {
        // 22 runs of 11 (3 + 6 each), 100 blocks of 3, and full darkness (10 × 10).
        {"all dark", dark, 22 * 9 + 100 * 3 + 100},
        {"chessboard", chessboard(12), 0},
        {"finder in a row", chessboardWithFinderRow(), 40},
        {"finder in a column", transposed(chessboardWithFinderRow()), 40},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodeImage::_score(c.modules), c.score) << c.name;
}

TEST(CodeImage, QrTakesTheLowestScoringMask)
{
    const QString text = "INV-7781 total 115.00";
    const ModuleMatrix chosen = CodeImage::qrModules(text);
    ASSERT_FALSE(chosen.isEmpty());
    const QByteArray bytes = text.toLatin1();
    int best = -1;
    int bestScore = 0;
    ModuleMatrix bestModules;
    for (int mask = 0; mask < 8; ++mask) {
        // The final false turns off raising the error correction level, so each mask is tried at
        // MEDIUM on the same data.
        const auto code = qrcodegen::QrCode::encodeSegments(
            {qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))},
            qrcodegen::QrCode::Ecc::MEDIUM, 1, 40, mask, false);
        const ModuleMatrix padded = ModulePng::withQuietZone(code);
        // The quiet zone of four modules a side is cut off before scoring, as its light modules
        // would add runs and blocks. The padded matrix is kept because qrModules returns one with
        // the border.
        ModuleMatrix inner;
        for (int y = 4; y < padded.size() - 4; ++y)
            inner.append(padded[y].mid(4, padded.size() - 8));
        const int score = CodeImage::_score(inner);
        // The strict comparison keeps the lower mask number when two scores are equal.
        if (best < 0 || score < bestScore) {
            best = mask;
            bestScore = score;
            bestModules = padded;
        }
    }
    EXPECT_EQ(chosen, bestModules) << "mask " << best;
}

TEST(CodeImage, QrSegmentsAndSize)
{
    struct Case {
        QString text;
        int version;
    } cases[] = {
        // 20 digits fit version 1 only as numbers; 30 capitals version 2 only as alphanumerics.
        {"12345678901234567890", 1},
        {"HELLO WORLD HELLO WORLD HELLO ", 2},
        {"hello world hello world hello ", 3},
        // 14 Latin-1 characters are 14 bytes (version 1), not 28 UTF-8 bytes.
        {QString(14, QChar(0xE9)), 1},
        {QString::fromUtf8("\u20ac") + QString(13, 'a'), 2},
    };
    for (const auto &c : cases) {
        const ModuleMatrix m = CodeImage::qrModules(c.text);
        // A symbol is 17 + 4 * version modules wide, plus four quiet modules on each side, so
        // version 1 gives 29. Index 3 is then the last quiet module and index 4 the first of the
        // symbol.
        EXPECT_EQ(m.size(), 17 + 4 * c.version + 8) << c.text.toStdString();
        ASSERT_FALSE(m.isEmpty());
        EXPECT_EQ(m[0].size(), m.size());
        EXPECT_FALSE(m[3][3]);
        EXPECT_TRUE(m[4][4]) << "finder corner inside the quiet zone";
    }
    EXPECT_TRUE(CodeImage::qrModules("").isEmpty());
    EXPECT_EQ(CodeImage::qrDataUri(""), QString());
    // 3000 bytes exceed even version 40 at MEDIUM, and the result is an empty string instead of an
    // exception.
    EXPECT_EQ(CodeImage::qrDataUri(QString(3000, 'x')), QString());
}

TEST(CodeImage, QrReadsBackWithZbar)
{
    for (const QString &text : {QString("12345678901234567890"), QString("HELLO WORLD"), QString("hello"),
                                QString::fromUtf8("فاتورة رقم ٧٧ — €12.50")}) {
        const QString uri = CodeImage::qrDataUri(text);
        ASSERT_TRUE(uri.startsWith("data:image/png;base64,"));
        const QImage image = imageOfDataUri(uri);
        // Six pixels per module with the quiet zone included, so "hello" at 29 modules is 174
        // pixels wide and needs no added margin before decoding.
        EXPECT_EQ(image.width(), CodeImage::qrModules(text).size() * 6);
        EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
        const auto read = zbarDecode(image);
        ASSERT_TRUE(read.has_value()) << text.toStdString();
        EXPECT_EQ(QString::fromUtf8(*read), text);
    }
}
