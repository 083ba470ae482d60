#pragma once

#include <QString>

// The program's version information, fixed by the build.
class AppVersion {
public:
    static QString version();
    static QString buildNumber();
};
