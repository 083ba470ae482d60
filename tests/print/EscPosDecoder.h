/*
 * Turns the bytes of an ESC/POS job into a list of copies, each with its rows of dots, feed, cut
 * and line spacing. decode() walks the job once from front to back: ESC @ opens a copy, and the
 * commands after it add to that copy until the next ESC @. Input that is cut short or unknown
 * throws DecodeError, so a job that decodes has been read to its last byte.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <stdexcept>
#include <vector>

// Reads an ESC/POS job back into the dots it prints, so tests can compare a
// job with the image it was made from. Knows exactly the commands our jobs use
// and refuses anything else.
namespace escpos_decoder {

struct Copy {
    int width = 0;
    std::vector<std::vector<bool>> rows; // rows of dots, top to bottom
    int feed = 0;
    bool cut = false;
    int lineSpacing = -1; // -1: default spacing at the end
};

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline QList<Copy> decode(const QByteArray &job)
{
    QList<Copy> copies;
    const auto *b = reinterpret_cast<const uchar *>(job.constData());
    const qsizetype n = job.size();
    qsizetype i = 0;
    // Has to run before a branch reads past the bytes its condition has tested, because b is a
    // bare pointer without bounds checks.
    auto need = [&](qsizetype count) {
        if (i + count > n)
            throw DecodeError("job ends inside a command at byte " + std::to_string(i));
    };
    auto current = [&]() -> Copy & {
        if (copies.isEmpty())
            throw DecodeError("image data before ESC @");
        return copies.last();
    };
    // Width 0 means not set yet: the first strip or band fixes the width and later ones must
    // repeat it, since their rows are stacked into one picture.
    auto setWidth = [&](Copy &c, int w) {
        if (c.width != 0 && c.width != w)
            throw DecodeError("width changes inside one copy");
        c.width = w;
    };
    while (i < n) {
        if (b[i] == 27 && i + 1 < n && b[i + 1] == 64) {
            copies.append(Copy{});
            i += 2;
        } else if (b[i] == 29 && i + 3 < n && b[i + 1] == 118 && b[i + 2] == 48 && b[i + 3] == 0) {
            need(8);
            // Both counts come low byte first, and the width is in bytes of eight dots: 72, 0
            // means 72 bytes, so 576 dots.
            const int a = b[i + 4] + 256 * b[i + 5];
            const int r = b[i + 6] + 256 * b[i + 7];
            i += 8;
            need(qsizetype(a) * r);
            Copy &c = current();
            setWidth(c, a * 8);
            for (int y = 0; y < r; ++y) {
                std::vector<bool> row(size_t(a) * 8, false);
                // The leftmost dot is the top bit of its byte: dot 10 is in byte 1 under the mask
                // 0x80 >> 2, or 0x20.
                for (int x = 0; x < a * 8; ++x)
                    row[size_t(x)] = b[i + qsizetype(y) * a + x / 8] & (0x80 >> (x % 8));
                c.rows.push_back(std::move(row));
            }
            i += qsizetype(a) * r;
        } else if (b[i] == 27 && i + 2 < n && b[i + 1] == 42 && b[i + 2] == 33) {
            need(5);
            const int w = b[i + 3] + 256 * b[i + 4];
            i += 5;
            // The extra byte is the line feed that has to close the band.
            need(qsizetype(w) * 3 + 1);
            Copy &c = current();
            setWidth(c, w);
            // These bytes run down the columns, three to a column with the top dot in the top bit.
            // Row 9 is therefore byte 1 of each column, mask 0x40.
            for (int k = 0; k < 24; ++k) {
                std::vector<bool> row(static_cast<size_t>(w), false);
                for (int x = 0; x < w; ++x)
                    row[size_t(x)] = b[i + qsizetype(x) * 3 + k / 8] & (0x80 >> (k % 8));
                c.rows.push_back(std::move(row));
            }
            i += qsizetype(w) * 3;
            if (b[i] != 10)
                throw DecodeError("bit image band without its line feed");
            ++i;
        } else if (b[i] == 27 && i + 2 < n && b[i + 1] == 51) {
            current().lineSpacing = b[i + 2];
            i += 3;
        } else if (b[i] == 27 && i + 1 < n && b[i + 1] == 50) {
            current().lineSpacing = -1;
            i += 2;
        } else if (b[i] == 27 && i + 2 < n && b[i + 1] == 100) {
            // Feeds add up within a copy, so two feeds of 2 read the same as one of 4.
            current().feed += b[i + 2];
            i += 3;
        } else if (b[i] == 29 && i + 3 < n && b[i + 1] == 86 && b[i + 2] == 66 && b[i + 3] == 0) {
            current().cut = true;
            i += 4;
        } else {
            throw DecodeError("unknown command at byte " + std::to_string(i));
        }
    }
    return copies;
}

// The dots of one copy as a black-on-white picture.
inline QImage picture(const Copy &copy)
{
    QImage image(copy.width, int(copy.rows.size()), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < copy.width; ++x)
            image.setPixel(x, y, copy.rows[size_t(y)][size_t(x)] ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

}
