/*
 * Encodes an RGBA image once, as raster strips or as 24-dot column bands, then repeats that packet
 * list for each copy with its feed and cut behind it. build() is the same list joined into one
 * array. The size check sits in packets(), before a pixel is read, so both encoders index the
 * buffer without checking again. Both encoders begin with the printer reset (ESC @), so a copy
 * does not inherit settings from the one before it.
 */
#include "print/EscPosJob.h"

#include "core/Errors.h"

#include <algorithm>

namespace {

constexpr int stripRows = 96;
// 24 dots are the three bytes per column that ESC * mode 33 takes. The 3s and the line spacing of
// 24 in _bitImage() depend on this value.
constexpr int bandRows = 24;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}

const uchar *pixelAt(const uchar *rgba, int width, int x, int y)
{
    return rgba + (qsizetype(y) * width + x) * 4;
}

}

bool EscPosJob::isBlack(const uchar *pixel)
{
    // Weighted brightness in whole numbers; the weights add up to 1000. Pure green gives 149 and
    // prints black, yellow gives 225 and stays white. Alpha is not read.
    return (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) / 1000 < 160;
}

QByteArray EscPosJob::build(const QByteArray &rgba, int width, int height, int copies, bool cut,
                            int feedLines, int mode)
{
    QByteArray job;
    for (const QByteArray &packet : packets(rgba, width, height, copies, cut, feedLines, mode))
        job.append(packet);
    return job;
}

QList<QByteArray> EscPosJob::packets(const QByteArray &rgba, int width, int height, int copies,
                                     bool cut, int feedLines, int mode)
{
    // Both commands send the width as a low and a high byte, hence the cap: 576 dots go out as 64,
    // 2. The product is taken in qsizetype so that it does not overflow int.
    if (width < 0 || height < 0 || width > 0xFFFF || rgba.size() < qsizetype(width) * height * 4)
        throw ArgumentError(QStringLiteral("image of %1 bytes does not hold %2 x %3 RGBA pixels")
                                .arg(rgba.size())
                                .arg(width)
                                .arg(height));
    const auto *pixels = reinterpret_cast<const uchar *>(rgba.constData());
    const QList<QByteArray> image = mode == 1 ? _bitImage(pixels, width, height) : _raster(pixels, width, height);
    QList<QByteArray> out;
    // Zero or fewer copies give an empty list, without even the reset.
    for (int copy = 0; copy < copies; ++copy) {
        out.append(image);
        // The feed count travels in one byte, so larger values are cut to 255.
        if (feedLines > 0)
            out.append(bytes({27, 100, std::min(feedLines, 255)}));
        if (cut)
            out.append(bytes({29, 86, 66, 0}));
    }
    return out;
}

QList<QByteArray> EscPosJob::_raster(const uchar *rgba, int width, int height)
{
    QList<QByteArray> out{bytes({27, 64})};
    const int rowBytes = (width + 7) / 8;
    for (int top = 0; top < height; top += stripRows) {
        const int rows = std::min(stripRows, height - top);
        // A width of 100 needs 13 bytes per row, the last 4 bits staying white. A height of 200
        // makes strips of 96, 96 and 8 rows.
        QByteArray packet = bytes({29, 118, 48, 0, rowBytes % 256, rowBytes / 256, rows % 256, rows / 256});
        packet.resize(8 + qsizetype(rowBytes) * rows, '\0');
        auto *data = reinterpret_cast<uchar *>(packet.data()) + 8;
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < width; ++x)
                if (isBlack(pixelAt(rgba, width, x, top + r)))
                    data[qsizetype(r) * rowBytes + x / 8] |= uchar(0x80 >> (x % 8));
        out.append(packet);
    }
    return out;
}

QList<QByteArray> EscPosJob::_bitImage(const uchar *rgba, int width, int height)
{
    // Line spacing equal to the band height makes the bands join without gaps. The ESC 2 at the
    // end restores the default spacing.
    QList<QByteArray> out{bytes({27, 64}), bytes({27, 51, 24})};
    for (int top = 0; top < height; top += bandRows) {
        QByteArray packet = bytes({27, 42, 33, width % 256, width / 256});
        // A short last band still sends three bytes per column; the rows below the image stay
        // zero, which is white.
        packet.resize(5 + qsizetype(width) * 3, '\0');
        auto *data = reinterpret_cast<uchar *>(packet.data()) + 5;
        const int rows = std::min(bandRows, height - top);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < rows; ++k)
                if (isBlack(pixelAt(rgba, width, x, top + k)))
                    data[qsizetype(x) * 3 + k / 8] |= uchar(0x80 >> (k % 8));
        packet.append(char(10));
        out.append(packet);
    }
    out.append(bytes({27, 50}));
    return out;
}
