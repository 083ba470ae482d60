/*
 * Checks how item pictures get from text or server to a small thumbnail: decoding, shrinking,
 * caching, and the limit on simultaneous downloads. The first tests call these stages directly;
 * the server fixture signs in to a fake server and runs the whole path through ensureImage,
 * counting the requests made. The cache and the download slots are reached through static calls,
 * so their state is shared by callers, and a test that takes slots has to give them back.
 */
#include "data/Data.h"
#include "fake_server/Answer.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/FakeServerTest.h"
#include "support/ImageBytes.h"
#include "support/RunTask.h"
#include "ui/CatalogUi.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

using test_support::imageBytes;
using test_support::runTask;
using test_support::waitUntil;

namespace {

QByteArray pictureOf(int width, int height, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return imageBytes(image, format);
}

// Asks the reader for the size in the image header without decoding the pixels. Bytes that are no
// picture give an invalid size, which equals none of the expected ones.
QSize sizeOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer).size();
}

// The format is detected from the content, and the reader reports it in lower case, as in "png".
QByteArray formatOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer).format();
}

// Runs at once up to the first suspension, so a free slot is noted before the call returns. It
// doesn't leave the slot: the test does so with _leave. The list is held by pointer and has to
// outlive the task.
QCoro::Task<> takeSlot(QList<int> *started, int n)
{
    co_await CatalogUi::_enter();
    started->append(n);
}

class CatalogUiServer : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        const auto reply = runTask(Api::login("demo", "admin", "1234", QString()));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, "demo", "admin", false);
    }

    // Builds an item that has just an id and a picture text. The text goes into the JSON
    // unescaped, so it must contain no quotes or backslashes; base64 and data prefixes have none.
    static PosItemVmPtr vmOf(qint64 mid, const QString &foto = QString())
    {
        const QByteArray json = QStringLiteral(R"({"GetMID":%1,"GetFoto":"%2"})").arg(mid).arg(foto).toUtf8();
        return PosItemVm::make(PosItem(Js::parse(json)));
    }
};

}

TEST(CatalogUi, PictureTextsDecodeFromAfterADataPrefix)
{
    const QByteArray png = pictureOf(2, 2);
    const QString base64 = QString::fromLatin1(png.toBase64());
    struct Case {
        std::optional<QString> text;
        // Empty where the text yields no picture: no comma after the data prefix, no text, blanks,
        // or characters outside base64.
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"DATA:image/png;base64," + base64, png},
        {"data:," + base64, png},
        {"  " + base64 + "\n", png},
        {QString("data:no-comma"), std::nullopt},
        {std::nullopt, std::nullopt},
        {QString("   "), std::nullopt},
        {QString("not base64 at all!"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CatalogUi::bytesOf(c.text), c.bytes) << c.text.value_or("(none)").left(30).toStdString();
}

// The longer side becomes 144 and the other follows in proportion: 145x99 gives 99 * 144 / 145 =
// 98.3, so 98. For 1000x3 the short side would be 0.43 and is kept at 1, since a side of 0 would
// leave no picture. Pictures already within 144 keep their bytes.
TEST(CatalogUi, ThumbnailsAreCutTo144OnTheLongerSide)
{
    struct Case {
        QByteArray bytes;
        QSize size;
        bool unchanged;
    } cases[] = {
        {pictureOf(100, 50, "JPEG"), {100, 50}, true},
        {pictureOf(144, 144), {144, 144}, true},
        {pictureOf(300, 150, "JPEG"), {144, 72}, false},
        {pictureOf(1000, 3), {144, 1}, false},
        {pictureOf(3, 1000), {1, 144}, false},
        {pictureOf(145, 99), {144, 98}, false},
    };
    for (const Case &c : cases) {
        const CatalogUi::Bytes small = runTask(CatalogUi::thumb(c.bytes));
        ASSERT_TRUE(small) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(sizeOf(*small), c.size);
        if (c.unchanged)
            EXPECT_EQ(*small, c.bytes) << "kept as it came, in its own format";
        else
            EXPECT_EQ(formatOf(*small), "png");
    }
    EXPECT_FALSE(runTask(CatalogUi::thumb("no picture")));
    EXPECT_FALSE(runTask(CatalogUi::thumb(QByteArray())));
}

TEST(CatalogUi, TheCacheIsEmptiedWholeOnceItHoldsMoreThan900)
{
    test_support::TempDataDir dir;
    for (qint64 mid = 1; mid <= 901; ++mid)
        CatalogUi::_keep(mid, QByteArray("x"));
    EXPECT_EQ(CatalogUi::cacheSize(), 901);
    // The limit is tested before the new entry goes in: 901 held entries exceed 900, so they are
    // dropped and 902 is stored alone. An empty value still counts as an entry, which is why
    // hasEntry is true while cachedOf has nothing to give.
    CatalogUi::_keep(902, std::nullopt);
    EXPECT_EQ(CatalogUi::cacheSize(), 1);
    EXPECT_TRUE(CatalogUi::hasEntry(902));
    EXPECT_FALSE(CatalogUi::cachedOf(902));
}

TEST(CatalogUi, AFourthDownloadWaitsAndWaitersStartInArrivalOrder)
{
    test_support::TempDataDir dir;
    QList<int> started;
    std::vector<QCoro::Task<>> running;
    for (int n = 1; n <= 5; ++n)
        running.push_back(takeSlot(&started, n));
    // Three tasks get their slot during the call itself; the fourth and fifth are suspended in
    // _enter.
    EXPECT_EQ(started, (QList<int>{1, 2, 3}));
    EXPECT_EQ(CatalogUi::running(), 3);
    EXPECT_EQ(CatalogUi::waiting(), 2);
    CatalogUi::_leave();
    // The waiter may resume through the event loop, so the test waits for it instead of checking
    // straight after _leave.
    ASSERT_TRUE(waitUntil([&] { return started.size() == 4; }));
    EXPECT_EQ(started.last(), 4);
    EXPECT_EQ(CatalogUi::running(), 3) << "the slot passed to the waiter";
    CatalogUi::_leave();
    ASSERT_TRUE(waitUntil([&] { return started.size() == 5; }));
    EXPECT_EQ(started.last(), 5);
    // Five tasks entered and two slots have been given back, so three are still held. Releasing
    // them brings the shared count back to 0.
    for (int n = 0; n < 3; ++n)
        CatalogUi::_leave();
    EXPECT_EQ(CatalogUi::running(), 0);
}

TEST_F(CatalogUiServer, AnItemWithoutPictureIsFetchedOnceAndOneWithAPictureShowsIt)
{
    const auto without = vmOf(1001);
    runTask(CatalogUi::ensureImage(without, false));
    EXPECT_TRUE(without->imageRequested());
    EXPECT_FALSE(without->img());
    EXPECT_TRUE(CatalogUi::hasEntry(1001));
    // A new view model with the same id has no request flag of its own, so it is the cache that
    // prevents the second download.
    runTask(CatalogUi::ensureImage(vmOf(1001), false));
    EXPECT_EQ(server.countOf("Mobile/ItemImage"), 1) << "the stored null stops another download";

    const auto with = vmOf(1005);
    runTask(CatalogUi::ensureImage(with, false));
    ASSERT_TRUE(with->img());
    EXPECT_EQ(sizeOf(*with->img()), QSize(1, 1));

    const auto listed = vmOf(1010);
    runTask(CatalogUi::ensureImage(listed, true));
    EXPECT_FALSE(listed->imageRequested()) << "rows ask for no pictures";
    // One request for 1001 and one for 1005; the row for 1010 added none.
    EXPECT_EQ(server.countOf("Mobile/ItemImage"), 2);
}

TEST_F(CatalogUiServer, AFailedDownloadLetsTheTileTryAgain)
{
    // The scripted 500 is used up by one request, so the later attempt gets the server's normal
    // answer.
    server.script("Mobile/ItemImage", fake::Answer::withStatus(500));
    const auto vm = vmOf(1005);
    runTask(CatalogUi::ensureImage(vm, false));
    EXPECT_FALSE(vm->imageRequested());
    EXPECT_FALSE(vm->img());
    EXPECT_FALSE(CatalogUi::hasEntry(1005)) << "a failure is not taken for an item without picture";
    EXPECT_EQ(CatalogUi::running(), 0) << "the slot came back";

    // The same view model can ask again because the failure cleared its request flag and left no
    // cache entry.
    runTask(CatalogUi::ensureImage(vm, false));
    EXPECT_TRUE(vm->img());
}

TEST_F(CatalogUiServer, AKnownPictureTextIsShrunkWithoutADownload)
{
    const QString big = QString::fromLatin1(pictureOf(600, 300).toBase64());
    const auto vm = vmOf(1002, "data:image/png;base64," + big);
    runTask(CatalogUi::ensureImage(vm, false));
    ASSERT_TRUE(vm->img());
    EXPECT_EQ(sizeOf(*vm->img()), QSize(144, 72));
    EXPECT_EQ(server.countOf("Mobile/ItemImage"), 0);
    EXPECT_EQ(CatalogUi::cachedOf(1002), vm->img());
    // The text passed here is no picture, so a result equal to the thumbnail can have come from
    // the cache alone.
    EXPECT_EQ(runTask(CatalogUi::fotoSource(1002, "anything")), vm->img()) << "the cached thumbnail comes first";
}
