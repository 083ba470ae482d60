#pragma once

#include <QString>

// One printer of the list the settings screen shows.
struct PrinterInfo {
    QString name;          // as the system names it
    QString id;            // "WIN:" and the name, the form stored as the receipt printer
    bool isDefault = false;
};
