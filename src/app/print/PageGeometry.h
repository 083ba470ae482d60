#pragma once

#include "print/PrintDesign.h"
#include "print/ReportLayout.h"

#include <QString>

// The sheet of a design in millimetres: paper, printable area and label grid.
struct PageGeometry {
    double width = 210;
    double height = 297;
    // Roll paper: one sheet as long as its content.
    bool roll = false;
    // The CSS page size ("A4 landscape", "100mm 150mm", "auto").
    QString cssSize;
    double contentW = 0;
    double contentH = 0;
    // Label columns; 1 without a grid.
    qint64 cols = 1;
    double gapX = 0;
    double gapY = 0;
    double labelW = 0;

    bool grid() const { return cols >= 2; }
    // The CSS page size of a roll sheet of this height.
    QString rollSize(double sheetHeight) const;

    static PageGeometry of(const PrintDesign &design, const ReportLayout &layout);
};
