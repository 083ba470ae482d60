#pragma once

#include <QString>

// The result of one print request: the printer that printed (thermal and
// silent roads), or the localised failure. Both empty: the system print
// dialog was opened.
struct PrintOutcome {
    QString printer;
    QString failure;

    bool ok() const { return failure.isEmpty(); }
};
