/*
 * Checks the bytes EscPosJob makes from an RGBA image in two ways. Small or plain images are
 * compared with packets written out by hand, which pins the command layout, strip sizes, feed and
 * cut. Seeded noise goes through build() and escpos_decoder::decode(), and the dots must match the
 * image. Image::black() asks EscPosJob::isBlack itself, so that round trip tests the packing only;
 * the threshold has its own test with fixed colours.
 */
#include "print/EscPosJob.h"

#include "EscPosDecoder.h"
#include "core/Errors.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct Image {
    int width;
    int height;
    QByteArray rgba;

    // The grey value fills all four bytes, alpha included, so Image(10, 30, 0) is black with alpha
    // 0, while the default is opaque white.
    Image(int w, int h, uchar grey = 255) : width(w), height(h), rgba(qsizetype(w) * h * 4, char(grey)) {}
    void set(int x, int y, uchar r, uchar g, uchar b, uchar a = 255)
    {
        char *p = rgba.data() + (qsizetype(y) * width + x) * 4;
        p[0] = char(r), p[1] = char(g), p[2] = char(b), p[3] = char(a);
    }
    bool black(int x, int y) const
    {
        return EscPosJob::isBlack(reinterpret_cast<const uchar *>(rgba.constData()) + (qsizetype(y) * width + x) * 4);
    }
};

// Takes ints so that values above 127 can stand in a braced list, where narrowing them to a signed
// char would not compile.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The seed gives the same picture on each run. One 32-bit number supplies all four channels, so
// alpha varies as well.
Image noise(int w, int h, quint32 seed)
{
    Image img(w, h);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 v = rng.generate();
            img.set(x, y, uchar(v), uchar(v >> 8), uchar(v >> 16), uchar(v >> 24));
        }
    return img;
}

// The decoded dots must be the thresholded image, and nothing outside it black.
void expectDots(const escpos_decoder::Copy &copy, const Image &img)
{
    // The copy may be larger than the image: raster widths round up to whole bytes (577 dots
    // become 584) and bit image heights to whole bands (49 rows become 72).
    ASSERT_GE(copy.width, img.width);
    ASSERT_GE(int(copy.rows.size()), img.height);
    for (int y = 0; y < int(copy.rows.size()); ++y)
        for (int x = 0; x < copy.width; ++x) {
            const bool want = x < img.width && y < img.height && img.black(x, y);
            ASSERT_EQ(copy.rows[size_t(y)][size_t(x)], want) << "dot " << x << "," << y;
        }
}

}

TEST(EscPosJob, RasterStripsOf96RowsThenFeedAndCut)
{
    // 200 rows split into 96 + 96 + 8, and 576 dots take 72 bytes a row, so a full strip is 8 + 72
    // * 96 = 6920 bytes. Start, feed and cut bring the three strips to six packets.
    const Image img(576, 200);
    const auto packets = EscPosJob::packets(img.rgba, 576, 200, 1, true, 4, 0);
    ASSERT_EQ(packets.size(), 6);
    EXPECT_EQ(packets[0], bytes({27, 64}));
    const int rowsOf[] = {96, 96, 8};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(packets[1 + s].left(8), bytes({29, 118, 48, 0, 72, 0, rowsOf[s], 0})) << s;
        EXPECT_EQ(packets[1 + s].size(), 8 + 72 * rowsOf[s]) << s;
    }
    EXPECT_EQ(packets[4], bytes({27, 100, 4}));
    EXPECT_EQ(packets[5], bytes({29, 86, 66, 0}));
}

TEST(EscPosJob, OddWidthPutsTheLastDotInTheTopBitOfAnExtraByte)
{
    Image img(577, 1);
    // Dot 576 is the first one of byte 576 / 8 = 72, hence the top bit. The seven bits after it
    // are padding and stay 0.
    img.set(576, 0, 0, 0, 0);
    const auto packets = EscPosJob::packets(img.rgba, 577, 1, 1, false, 0, 0);
    ASSERT_EQ(packets.size(), 2);
    const QByteArray strip = packets[1];
    EXPECT_EQ(strip.left(8), bytes({29, 118, 48, 0, 73, 0, 1, 0}));
    ASSERT_EQ(strip.size(), 8 + 73);
    EXPECT_EQ(uchar(strip[8 + 72]), 0x80);
    EXPECT_EQ(strip.mid(8, 72), QByteArray(72, '\0'));
}

TEST(EscPosJob, BitImageBandsOf24RowsWithWhitePadding)
{
    Image img(10, 30, 0); // all black
    // 30 rows need two bands, each with 5 header bytes, 3 * 10 column bytes and a line feed, 36 in
    // all. The line spacing is set to the 24 rows of a band before them and put back to the
    // default after them.
    const auto packets = EscPosJob::packets(img.rgba, 10, 30, 1, false, 0, 1);
    ASSERT_EQ(packets.size(), 5);
    EXPECT_EQ(packets[0], bytes({27, 64}));
    EXPECT_EQ(packets[1], bytes({27, 51, 24}));
    for (int band = 0; band < 2; ++band) {
        const QByteArray p = packets[2 + band];
        ASSERT_EQ(p.size(), 3 * 10 + 6);
        EXPECT_EQ(p.left(5), bytes({27, 42, 33, 10, 0}));
        EXPECT_EQ(p.back(), char(10));
        for (int x = 0; x < 10; ++x) {
            const QByteArray column = p.mid(5 + 3 * x, 3);
            // The second band holds rows 24 to 29 only: its top six dots.
            EXPECT_EQ(column, band == 0 ? bytes({255, 255, 255}) : bytes({0xFC, 0, 0})) << band << x;
        }
    }
    EXPECT_EQ(packets[4], bytes({27, 50}));
}

TEST(EscPosJob, ThresholdIgnoresAlpha)
{
    // Grey 160 stays white and 159 prints. Full cyan stays white and full magenta prints, though a
    // plain average is 170 for both, so the channels do not count equally.
    struct Case {
        uchar r, g, b, a;
        bool black;
    } cases[] = {
        {160, 160, 160, 255, false}, {159, 159, 159, 255, true}, {159, 159, 159, 0, true},
        {255, 255, 255, 0, false},   {0, 0, 0, 0, true},         {255, 0, 0, 255, true},
        {0, 255, 0, 255, true},      {0, 0, 255, 255, true},     {255, 255, 0, 255, false},
        {0, 255, 255, 255, false},  {255, 0, 255, 255, true},
    };
    for (const auto &c : cases) {
        Image img(1, 1);
        img.set(0, 0, c.r, c.g, c.b, c.a);
        for (int mode : {0, 1}) {
            const auto copies = escpos_decoder::decode(EscPosJob::build(img.rgba, 1, 1, 1, false, 0, mode));
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(copies[0].rows[0][0], c.black) << int(c.r) << "," << int(c.g) << "," << int(c.b)
                                                     << " alpha " << int(c.a) << " mode " << mode;
        }
    }
}

TEST(EscPosJob, CopiesFeedAndCut)
{
    const Image img(8, 2);
    // Two white rows of one byte each make the last two zeros. Each copy repeats the whole
    // sequence, start command included, with the feed before the cut. A feed of 0 writes no feed
    // command, and a copy count of 0 or less gives an empty job.
    const QByteArray image = EscPosJob::build(img.rgba, 8, 2, 1, false, 0, 0);
    EXPECT_EQ(image, bytes({27, 64, 29, 118, 48, 0, 1, 0, 2, 0, 0, 0}));
    struct Case {
        int copies;
        bool cut;
        int feed;
        QByteArray expected;
    } cases[] = {
        {2, true, 4, image + bytes({27, 100, 4, 29, 86, 66, 0}) + image + bytes({27, 100, 4, 29, 86, 66, 0})},
        {1, false, 0, image},
        {1, true, 0, image + bytes({29, 86, 66, 0})},
        {1, false, 3, image + bytes({27, 100, 3})},
        {0, true, 4, QByteArray()},
        {-1, true, 4, QByteArray()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscPosJob::build(img.rgba, 8, 2, c.copies, c.cut, c.feed, 0), c.expected)
            << c.copies << " " << c.cut << " " << c.feed;
}

TEST(EscPosJob, EveryModeDecodesBackToTheThresholdedImage)
{
    // The sizes sit at the edges: 97 rows leave one row after a strip of 96, 49 leave one after
    // two bands of 24, and 577, 13 and 5 are not multiples of 8. Mode 7 must give a job that
    // decodes too.
    struct Case {
        int width, height, mode;
    } cases[] = {{576, 200, 0}, {577, 97, 0}, {13, 1, 0}, {384, 49, 1}, {5, 30, 1}, {64, 96, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
        const Image img = noise(c.width, c.height, quint32(c.width * 1000 + c.height));
        const auto copies = escpos_decoder::decode(EscPosJob::build(img.rgba, c.width, c.height, 2, true, 2, c.mode));
        ASSERT_EQ(copies.size(), 2);
        for (const auto &copy : copies) {
            EXPECT_TRUE(copy.cut);
            EXPECT_EQ(copy.feed, 2);
            // Bit image mode changes the line spacing, so -1 shows that each copy put the default
            // back.
            EXPECT_EQ(copy.lineSpacing, -1);
            expectDots(copy, img);
        }
    }
}

TEST(EscPosJob, RefusesAnImageShorterThanItsSize)
{
    const Image img(10, 10);
    // 10 * 10 pixels need 400 bytes, so 399 is one short.
    EXPECT_THROW(EscPosJob::build(img.rgba.left(399), 10, 10, 1, false, 0, 0), ArgumentError);
    EXPECT_THROW(EscPosJob::build(img.rgba, -1, 10, 1, false, 0, 0), ArgumentError);
}
