#pragma once

#include <QString>
#include <exception>
#include <functional>

// How the data and sync services hand their failures to the crash log. The
// start sequence points these at the crash log; until then they only describe
// the failure and write it to the debug output.
class CrashHooks {
public:
    using Sink = std::function<void(std::exception_ptr error, const QString &origin)>;

    static QString describeByDefault(std::exception_ptr error);
    static void logByDefault(std::exception_ptr error, const QString &origin);

    // The one-line text of an error used in dialogs and logs ("?" for none).
    static inline std::function<QString(std::exception_ptr)> describe = &describeByDefault;
    // Writes the failure to the crash log under its origin.
    static inline Sink log = &logByDefault;
    // Writes it and shows the user's crash notice.
    static inline Sink report = &logByDefault;

    static void resetForTest();
};
