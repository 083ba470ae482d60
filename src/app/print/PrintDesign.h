#pragma once

#include <QString>
#include <optional>

class PrintReportItem;

// One report design as the renderer takes it; margins in millimetres.
struct PrintDesign {
    // 1 means landscape; every other value portrait.
    int orientation = 0;
    // A paper name ("A4", "80MM", ...) or width "x" height in millimetres.
    QString paperSize = QStringLiteral("A4");
    std::optional<QString> layoutJson;
    double marginTop = 10;
    double marginBottom = 10;
    double marginLeft = 10;
    double marginRight = 10;

    static PrintDesign fromItem(const PrintReportItem &item);
};
