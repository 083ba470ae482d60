#pragma once

#include <QtGlobal>

// Today's own work of the user on this device: sales, collections, visits.
struct DayTally {
    qint64 s = 0;    // sales
    qint64 t = 0;    // collections
    qint64 v = 0;    // visits
    double ss = 0.0; // sum of the sales
    double ts = 0.0; // sum of the collections

    friend bool operator==(const DayTally &, const DayTally &) = default;
};
