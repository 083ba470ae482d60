#pragma once

#include <QColor>

// Colours of the head cells that mark a value column on the band; they depend
// on whether the palette's band is light.
class HeadInk {
public:
    // Debit, incoming, net and balance columns.
    static QColor green();
    // The credit column of the account statement.
    static QColor credit();
    // The outgoing column of the serial report.
    static QColor out();
};
