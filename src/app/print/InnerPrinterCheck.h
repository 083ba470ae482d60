#pragma once

#include <QString>

// What the built-in printer of a handheld terminal answered when probed.
struct InnerPrinterCheck {
    QString info;
    bool ok = false;
    int paperDots = 0;
    int state = 0;
};
