#pragma once

#include <QString>

// One line of a sale the point of sale saved while offline.
struct OfflineLine {
    qint64 itemId = 0;
    QString name;
    QString nameEn;
    QString code;
    QString num;
    QString unit;
    QString serial;
    double qty = 0;
    double price = 0;
    double discPct = 0;
    // The document discount as a percent of the gross total, the same on every line.
    double docDiscPct = 0;
    double taxRate = 0;
    double tax = 0;
};
