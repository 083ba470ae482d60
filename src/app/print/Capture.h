#pragma once

#include <QByteArray>

// A drawn receipt: RGBA bytes (four 8-bit channels a pixel, rows top to bottom).
struct Capture {
    QByteArray rgba;
    int width = 0;
    int height = 0;
};
