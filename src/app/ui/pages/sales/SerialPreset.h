#pragma once

#include <QString>

// A serial-numbered item handed to a new sales order: its one line, quantity 1.
struct SerialPreset {
    qint64 mid = 0;
    QString name;
    double price = 0;
    QString serial;
    double cost = 0;
    qint64 colorId = 0;
    qint64 sizeId = 0;
};
