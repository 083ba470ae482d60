/*
 * Checks SrvMedia's two conversions: pen strokes to a base64 PNG, and photo bytes to a smaller,
 * upright JPEG. The tests build their input in memory, run the returned task to its end with
 * runTask and judge the result by size, pixels or bytes. Photos of two colours make a wrong turn
 * show in two samples. The last test blocks the global thread pool through BusyPool and has to
 * release it from the event loop, or the task could not finish.
 */
#include "print/SrvMedia.h"

#include "support/ImageBytes.h"
#include "support/RunTask.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using test_support::runTask;

// Bad text does not fail in fromBase64, which skips unknown characters. It ends as a null image,
// whose 0 x 0 size fails the callers' checks.
QImage decodePng(const QString &base64)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
    return image;
}

QByteArray encoded(const QImage &image, const char *format) { return test_support::imageBytes(image, format); }

// A photo whose left half is red and right half blue, so a turn shows.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary, so it has let go of the image before the return.
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

void put16be(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xff));
}

// Inserts an APP1 Exif segment right after the JPEG's start marker, holding one
// IFD entry: the orientation tag (0x0112, SHORT).
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // Big-endian TIFF header with the first IFD at offset 8, directly after it. The length is
    // passed because the literal contains zero bytes.
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    put16be(tiff, 1);      // entries
    put16be(tiff, 0x0112); // orientation
    put16be(tiff, 3);      // SHORT
    tiff.append(QByteArray("\x00\x00\x00\x01", 4));
    put16be(tiff, orientation);
    // The value field is four bytes wide and a SHORT fills the first two; this pads the rest.
    put16be(tiff, 0);
    tiff.append(QByteArray(4, '\0')); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The length counts its own two bytes but not the marker: 26 bytes of TIFF and 6 of Exif
    // prefix give 34.
    put16be(segment, quint16(payload.size() + 2));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

QImage decodePlain(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Shows the pixels as stored. A result that kept the orientation tag instead of turning its
    // pixels would fail the size and colour checks.
    reader.setAutoTransform(false);
    if (format)
        *format = reader.format();
    return reader.read();
}

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }

// The sides of 40 and below in this table fall back to 600 for width or 280 for height before
// doubling, so 30 x 150 gives 1200 x 300. Rounding follows the doubling: 150.25 ends as 301, not
// 300.
TEST(SignaturePng, IsTwiceThePadWithSmallSidesFallingBack)
{
    const struct {
        double width, height;
        QSize expected;
    } cases[] = {
        {300, 150, {600, 300}},
        {30, 150, {1200, 300}},
        {300, 40, {600, 560}},
        {40.5, 41, {81, 82}},
        {0, 0, {1200, 560}},
        {-5, 1e300 * 0, {1200, 560}}, // NaN height
        {300.3, 150.25, {601, 301}},
    };
    for (const auto &c : cases) {
        const QImage image = decodePng(runTask(SrvMedia::exportSignPng({{{1, 1}, {5, 5}}}, c.width, c.height)));
        EXPECT_EQ(image.size(), c.expected) << c.width << " x " << c.height;
    }
}

// Points are doubled and the pen is 6 pixels wide, so the line at y = 10 covers about 3 pixels
// either side of row 20 and row 27 stays white. The stroke ending at y = 60 reaches row 120 plus a
// cap of 3, short of row 126. The empty stroke must not stop the tap after it from being drawn.
TEST(SignaturePng, DrawsStrokesDoubledAndATapAsARoundDot)
{
    const QList<SrvMedia::Stroke> strokes = {
        {{10, 10}, {100, 10}, {100, 60}},
        {},
        {{150, 100}},
    };
    const QImage image = decodePng(runTask(SrvMedia::exportSignPng(strokes, 300, 150)))
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(600, 300));
    const QRgb ink = 0xFF1F2937;
    const QRgb white = 0xFFFFFFFF;
    const struct {
        int x, y;
        QRgb colour;
        const char *what;
    } probes[] = {
        {20, 20, ink, "start of the first stroke, doubled"},
        {110, 20, ink, "along the first segment"},
        {200, 70, ink, "along the turn down"},
        {200, 119, ink, "end of the first stroke"},
        {110, 27, white, "beyond the 6-pixel pen"},
        {200, 126, white, "past the round end cap"},
        {0, 0, white, "background"},
        {599, 299, white, "background"},
        {300, 200, ink, "the tap"},
        {301, 201, ink, "the tap"},
        {306, 200, white, "right of the dot"},
        {300, 195, white, "above the dot"},
        {295, 200, white, "left of the dot"},
    };
    for (const auto &p : probes)
        EXPECT_EQ(image.pixel(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;

    int dotWidth = 0;
    for (int x = 290; x < 312; ++x)
        dotWidth += qGray(image.pixel(x, 200)) < 128 ? 1 : 0;
    EXPECT_GE(dotWidth, 5);
    EXPECT_LE(dotWidth, 8);
}

TEST(SignaturePng, EmptySignatureIsAWhitePad)
{
    const QImage image = decodePng(runTask(SrvMedia::exportSignPng({{}, {}}, 100, 100)))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(200, 200));
    // Image equality compares the format too, so both sides are RGB32.
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
}

// The longest side sets the scale: 4000 x 3000 times 1600 / 4000 is 1600 x 1200. For 1601 x 10 the
// short side comes to 9.99 and must round to 10. Photos within 1600 keep their size but still
// become JPEG.
TEST(PhotoCompression, ShrinksTheLongestSideTo1600AndReencodesAsJpeg)
{
    const struct {
        QSize source;
        const char *format;
        QSize expected;
    } cases[] = {
        {{4000, 3000}, "jpeg", {1600, 1200}},
        {{3000, 4000}, "jpeg", {1200, 1600}},
        {{2000, 2000}, "png", {1600, 1600}},
        {{1601, 10}, "png", {1600, 10}},
        {{1200, 800}, "jpeg", {1200, 800}},
        {{1200, 800}, "png", {1200, 800}},
        {{1600, 900}, "bmp", {1600, 900}},
    };
    for (const auto &c : cases) {
        const QByteArray source = encoded(halves(c.source.width(), c.source.height()), c.format);
        const QByteArray out = runTask(SrvMedia::compressPhoto(source));
        QByteArray format;
        const QImage image = decodePlain(out, &format);
        EXPECT_EQ(format, "jpeg") << c.format << " " << c.source.width();
        EXPECT_EQ(image.size(), c.expected) << c.format << " " << c.source.width();
        EXPECT_TRUE(isRed(image.pixel(2, image.height() / 2)));
        EXPECT_TRUE(isBlue(image.pixel(image.width() - 3, image.height() / 2)));
    }
}

// Orientation 6 brings the red left half to the top: 40 x 20 becomes 20 x 40, red at y = 5 and
// blue at y = 35.
TEST(PhotoCompression, TurnsAPhotoUprightByItsExifOrientation)
{
    const QByteArray stored = encoded(halves(40, 20), "jpeg");
    const struct {
        quint16 orientation;
        QSize upright;
        QPoint red, blue;
    } cases[] = {
        {1, {40, 20}, {5, 10}, {35, 10}},
        {3, {40, 20}, {35, 10}, {5, 10}},  // half a turn
        {6, {20, 40}, {10, 5}, {10, 35}},  // a quarter turn clockwise
        {8, {20, 40}, {10, 35}, {10, 5}},  // a quarter turn counter-clockwise
    };
    for (const auto &c : cases) {
        const QByteArray source = withExifOrientation(stored, c.orientation);
        // Keeps a broken fixture from being taken for a failure of compressPhoto.
        ASSERT_EQ(decodePlain(source).size(), QSize(40, 20)) << "fixture does not decode";
        const QImage image = decodePlain(runTask(SrvMedia::compressPhoto(source)));
        EXPECT_EQ(image.size(), c.upright) << "orientation " << c.orientation;
        EXPECT_TRUE(isRed(image.pixel(c.red))) << "orientation " << c.orientation;
        EXPECT_TRUE(isBlue(image.pixel(c.blue))) << "orientation " << c.orientation;
    }
}

TEST(PhotoCompression, TurnsBeforeShrinking)
{
    const QByteArray source = withExifOrientation(encoded(halves(4000, 3000), "jpeg"), 6);
    const QImage image = decodePlain(runTask(SrvMedia::compressPhoto(source)));
    EXPECT_EQ(image.size(), QSize(1200, 1600));
    EXPECT_TRUE(isRed(image.pixel(600, 5)));
    EXPECT_TRUE(isBlue(image.pixel(600, 1594)));
}

// Input that cannot be decoded, the empty array included, must come back byte for byte, not as an
// empty result or an exception.
TEST(PhotoCompression, GivesBackBytesThatAreNoImage)
{
    const QByteArray jpeg = encoded(halves(64, 64), "jpeg");
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a photo at all"),
        jpeg.left(40),                       // cut off inside the header
        QByteArray("\x89PNG\r\n\x1a\n", 8), // a PNG signature and nothing more
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(runTask(SrvMedia::compressPhoto(bytes)), bytes) << bytes.toHex().toStdString();
}

// JPEG has no alpha, and Qt::transparent is black underneath, so merely dropping the alpha would
// turn this half black.
TEST(PhotoCompression, PutsTransparentPartsOnWhite)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(0, 0, 50, 100, Qt::red);
    const QImage out = decodePlain(runTask(SrvMedia::compressPhoto(encoded(image, "png"))));
    ASSERT_EQ(out.size(), QSize(100, 100));
    EXPECT_TRUE(isRed(out.pixel(10, 50)));
    EXPECT_GT(qGray(out.pixel(90, 50)), 240) << "transparent area came out dark";
}

// Holds the global pool's only worker until released, and puts the pool back.
class BusyPool {
public:
    BusyPool() : pool_(QThreadPool::globalInstance()), previous_(pool_->maxThreadCount())
    {
        pool_->setMaxThreadCount(1);
        pool_->start([this] {
            started_.release();
            gate_.acquire();
        });
        // Returns once the worker is really held, so work queued after construction cannot slip in
        // ahead.
        started_.acquire();
    }
    ~BusyPool()
    {
        // Without the release waitForDone would never return, and the worker must be done before
        // the semaphores it uses are destroyed.
        release();
        pool_->waitForDone();
        pool_->setMaxThreadCount(previous_);
    }
    void release()
    {
        // The timer in the test and the destructor both call this; the exchange lets the first
        // call alone add a permit.
        if (!released_.exchange(true))
            gate_.release();
    }

private:
    QThreadPool *pool_;
    int previous_;
    QSemaphore started_;
    QSemaphore gate_;
    std::atomic<bool> released_ = false;
};

TEST(PhotoCompression, RunsOnAWorkerWhileTheEventLoopGoesOn)
{
    // Big enough to be worth a worker, small enough to need no scaling: Qt's
    // smooth scaling on the UI thread would itself wait for the held pool.
    const QByteArray source = encoded(halves(1600, 1200), "jpeg");
    BusyPool pool;
    QObject timerOwner; // ends the timer below with the test
    auto task = SrvMedia::compressPhoto(source);
    EXPECT_FALSE(task.isReady()) << "compressed on the calling thread";

    // The worker can only start once the event loop has run this timer.
    bool loopRan = false;
    // Fires inside runTask below, once its event loop turns. Until then the held worker keeps the
    // photo waiting.
    QTimer::singleShot(0, &timerOwner, [&] {
        loopRan = true;
        pool.release();
    });
    const QImage image = decodePlain(runTask(std::move(task)));
    EXPECT_TRUE(loopRan);
    EXPECT_EQ(image.size(), QSize(1600, 1200));
}

}
