#pragma once

#include <QString>

// The measured size of a document's sheet, in millimetres.
struct Sheet {
    double width = 0;
    double height = 0;

    // Rolls of receipt paper are at most this wide; anything wider is a sheet.
    static constexpr double widestRollMm = 82;
    bool isRoll() const { return width <= widestRollMm; }

    // "80.0x120.5mm"
    QString text() const;
};
