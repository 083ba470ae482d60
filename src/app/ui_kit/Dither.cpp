/*
 * Turns a brush into an opaque 8-bit image without visible steps. fill() first paints at 16 bits
 * per channel, then reduced() brings each channel down with the threshold its pixel position
 * gives.
 */
#include "ui_kit/Dither.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace {

// The 4×4 Bayer matrix as thresholds within one 8-bit step.
constexpr std::array<std::array<int, 4>, 4> bayer{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

int reduced(quint16 channel, int threshold)
{
    // 257 maps 65535 to 255. A channel of 2634 is level 10.25: the thresholds 12 to 15 lift it to
    // 11, the other twelve leave 10, so a quarter of the pixels are brighter.
    const double level = channel / 257.0 + (threshold + 0.5) / 16.0;
    return std::min(255, int(std::floor(level)));
}

}

QImage Dither::fill(const QBrush &brush, const QSize &size)
{
    QImage deep(size, QImage::Format_RGBX64);
    {
        QPainter painter(&deep);
        painter.fillRect(QRect(QPoint(0, 0), size), brush);
    }
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgba64 *>(deep.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        const std::array<int, 4> &row = bayer[y % 4];
        for (int x = 0; x < size.width(); ++x) {
            const int t = row[x % 4];
            to[x] = qRgb(reduced(from[x].red(), t), reduced(from[x].green(), t), reduced(from[x].blue(), t));
        }
    }
    return out;
}
