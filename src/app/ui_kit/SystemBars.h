#pragma once

#include <QColor>

// What the header band declares for the system's status and navigation bars.
struct SystemBars {
    bool statusTransparent = true;
    bool statusIconsDark = false;
    bool statusBrightnessLight = false;
    QColor navigation;
    bool navigationIconsLight = false;
};
