#pragma once

#include "print/ReportLayout.h"

#include <QString>

// Which bands of a layout print on a sheet of a given position, and the room they take.
class BandPrint {
public:
    explicit BandPrint(const ReportLayout &layout) : layout_(layout) {}

    // The band's effective rule: "all", "first", "last", "notFirst" or "notLast".
    static QString rule(const QString &name, const std::optional<QString> &printOn);

    // A visible band of the layout whose rule holds on that sheet.
    bool prints(const QString &name, bool first, bool last) const;
    // The band's height when it prints on that sheet, else 0.
    double height(const QString &name, bool first, bool last) const;
    // Room of "reportHeader", "pageHeader" and "columnHeader" on that sheet.
    double heads(bool first, bool last) const;
    // Room of "pageFooter" and "reportFooter" on that sheet.
    double foots(bool first, bool last) const;

private:
    const ReportLayout &layout_;
};
