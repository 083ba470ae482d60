#pragma once

#include <QString>

// The measured size of a document's sheet, in millimetres.
struct Sheet {
    double width = 0;
    double height = 0;

    // "80.0x120.5mm"
    QString text() const;
};
