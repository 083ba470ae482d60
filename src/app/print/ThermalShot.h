#pragma once

#include <QByteArray>

// A receipt image for ESC/POS: RGBA bytes (four 8-bit channels a pixel, rows
// top to bottom); the width is the printer's width in dots.
struct ThermalShot {
    QByteArray rgba;
    int width = 0;
    int height = 0;
};
