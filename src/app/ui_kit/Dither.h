#pragma once

#include <QBrush>
#include <QImage>

// A gradient between close dark colours shows bands on an 8-bit screen: it is
// drawn at 16 bits per channel and brought down to 8 with an ordered dither.
class Dither {
public:
    // The brush over an image of that size in device pixels, opaque.
    static QImage fill(const QBrush &brush, const QSize &size);
};
