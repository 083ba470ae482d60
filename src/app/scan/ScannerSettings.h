#pragma once

#include <QString>

// The scanner options of the settings page. Nothing else acts on them: the
// keyboard-wedge reader works the same whatever they hold.
class ScannerSettings {
public:
    static bool broadcastEnabled();
    static void setBroadcastEnabled(bool on);
    static QString customAction();
    static void setCustomAction(const QString &action);
    static QString customExtra();
    static void setCustomExtra(const QString &extra);
};
