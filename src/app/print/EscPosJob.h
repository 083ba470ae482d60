#pragma once

#include <QByteArray>
#include <QList>

// The bytes of an ESC/POS job that prints one RGBA receipt image per copy,
// each copy followed by an optional feed and cut. Nothing but the image is sent:
// no text commands, code pages or printer fonts.
class EscPosJob {
public:
    // mode 1: column bit images (ESC *); any other value: the raster command (GS v 0).
    static QByteArray build(const QByteArray &rgba, int width, int height, int copies, bool cut,
                            int feedLines, int mode);
    static QList<QByteArray> packets(const QByteArray &rgba, int width, int height, int copies,
                                     bool cut, int feedLines, int mode);

    // The one threshold both modes print with.
    static bool isBlack(const uchar *pixel);

private:
    static QList<QByteArray> _raster(const uchar *rgba, int width, int height);
    static QList<QByteArray> _bitImage(const uchar *rgba, int width, int height);
};
