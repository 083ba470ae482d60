#pragma once

#include <QString>
#include <functional>

// Where the crash log hands what it does not own: the net log's failed entry
// and the address scrubbing of its texts. The net log and safe-text services
// set these when they are wired at start; until then texts pass unchanged and
// no net-log entry is made.
class CrashSinks {
public:
    // Adds a failed net-log entry: path, error text.
    static inline std::function<void(const QString &, const QString &)> netLog;
    // Scrubs an error text for logging.
    static inline std::function<QString(const QString &)> clean;
    // The lighter scrub used for stack traces.
    static inline std::function<QString(const QString &)> server;

    static QString cleaned(const QString &text) { return clean ? clean(text) : text; }
    static QString serverCleaned(const QString &text) { return server ? server(text) : text; }

    static void resetForTest()
    {
        netLog = nullptr;
        clean = nullptr;
        server = nullptr;
    }
};
