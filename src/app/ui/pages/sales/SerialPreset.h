#pragma once

#include <QString>

// A serial-numbered item that the serial card hands to a new sales order.
struct SerialPreset {
    qint64 mid = 0;
    QString name;
    double price = 0;
    QString serial;
    double cost = 0;
    qint64 colorId = 0;
    qint64 sizeId = 0;
};
