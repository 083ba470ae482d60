/*
 * Turns a customer's pen strokes into a Base64 PNG and shrinks photos to JPEG. The signature path
 * scales pad and strokes by two, draws them on white and encodes, all on the calling thread; the
 * photo path hands _compress() to QtConcurrent and awaits it. The two fail differently: a
 * signature that cannot be made raises MediaError, while a photo that cannot be processed comes
 * back as it was.
 */
#include "print/SrvMedia.h"

#include "print/MediaError.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

constexpr double smallPad = 40;
constexpr double fallbackPadWidth = 600;
constexpr double fallbackPadHeight = 280;
constexpr QRgb inkColour = 0xFF1F2937;
constexpr int inkWidth = 6;
constexpr int photoLongestSide = 1600;
constexpr int photoQuality = 80;

// A side of 40 or less counts as not measured and takes the fallback, so a width of 0 gives 2 *
// 600 = 1200 pixels, while 300.4 gives 601.
int doubledSide(double side, double fallback)
{
    // NaN also falls back: it is never greater than the limit.
    return int(std::lround(2 * (side > smallPad ? side : fallback)));
}

// The stroke must hold at least one point, which drawSignature() checks first. Points are doubled
// like the pad, so (10, 20) is drawn at (20, 40).
QPainterPath strokePath(const SrvMedia::Stroke &stroke)
{
    QPainterPath path(stroke.first() * 2);
    if (stroke.size() == 1) {
        // A tap: a one-pixel line that the round cap turns into a dot.
        path.lineTo(stroke.first() * 2 + QPointF(1, 1));
        return path;
    }
    for (qsizetype i = 1; i < stroke.size(); ++i)
        path.lineTo(stroke[i] * 2);
    return path;
}

QImage drawSignature(const QList<SrvMedia::Stroke> &strokes, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // QImage reports a failed allocation as a null image instead of throwing, and painting on one
    // would draw nothing.
    if (image.isNull())
        throw MediaError(QStringLiteral("no memory for a %1 x %2 signature").arg(width).arg(height));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(inkColour), inkWidth, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const SrvMedia::Stroke &stroke : strokes) {
        if (!stroke.isEmpty())
            painter.drawPath(strokePath(stroke));
    }
    painter.end();
    return image;
}

// Gives an empty array when the writer fails, which both callers test for. A quality of -1 leaves
// the choice to the format's writer.
QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? out : QByteArray();
}

// JPEG has no alpha: transparent parts would come out black.
QImage onWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The temporary painter ends with this statement, so nothing is still painting on the image
    // when it is returned.
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

}

QCoro::Task<QString> SrvMedia::exportSignPng(QList<Stroke> strokes, double padWidth,
                                             double padHeight)
{
    const QByteArray png = encode(drawSignature(strokes, doubledSide(padWidth, fallbackPadWidth),
                                                doubledSide(padHeight, fallbackPadHeight)),
                                  "png");
    if (png.isEmpty())
        throw MediaError(QStringLiteral("the signature could not be encoded"));
    co_return QString::fromLatin1(png.toBase64());
}

QCoro::Task<QByteArray> SrvMedia::compressPhoto(QByteArray bytes)
{
    co_return co_await QtConcurrent::run(&SrvMedia::_compress, bytes, photoLongestSide,
                                         photoQuality);
}

QByteArray SrvMedia::_compress(QByteArray bytes, int longestSide, int quality)
{
    try {
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QImageReader reader(&source);
        reader.setAutoTransform(true); // applies the file's EXIF orientation
        QImage image = reader.read();
        if (image.isNull() || image.width() <= 0 || image.height() <= 0)
            return bytes;
        // The longer side is set to the limit and the other follows in proportion: 4000 x 3000
        // becomes 1600 x 1200, and 3000 x 4000 becomes 1200 x 1600. A smaller image keeps its size
        // but is still re-encoded. Orientation was applied on reading, so these are the upright
        // sides.
        if (std::max(image.width(), image.height()) > longestSide) {
            image = image.width() < image.height()
                ? image.scaledToHeight(longestSide, Qt::SmoothTransformation)
                : image.scaledToWidth(longestSide, Qt::SmoothTransformation);
        }
        const QByteArray jpeg = encode(onWhite(image), "jpeg", quality);
        return jpeg.isEmpty() ? bytes : jpeg;
    } catch (...) {
        return bytes;
    }
}
