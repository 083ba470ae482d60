#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The folders in which the application keeps its files.
class AppPaths {
public:
    // The data folder, created owner-only on the first call and remembered.
    static QCoro::Task<QString> data();
    static QString dataSync();
    // The remembered data folder, or empty before the first data() call.
    static QString dataIfKnown();
    // The earlier desktop app's data folder; empty when there is no per-user root.
    static QString mauiWindowsRoot();

    static void resetForTest();

private:
    static QString &remembered();
    static QString userRoot();
};
