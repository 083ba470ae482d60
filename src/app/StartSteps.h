#pragma once

#include <QCoro/QCoroTask>

struct ImportReport;
class QString;

// Steps of the start sequence that wire services to each other.
class StartSteps {
public:
    // Lets the lower services call up without including the folders above
    // them: the crash log adds its net-log entry, the server API caps document
    // notes, and the data service marks the session offline and recounts the
    // queue. The first step of the start sequence, before anything can fail.
    static void installHooks();
    // Puts the program's build number into the server API's header; a failed read leaves it as it was.
    static void applyBuildNumber();
    // Lets the net log name the server in use at the moment it reports.
    static void installNetLogBase();
    // Shows the sync service's messages over the root page stack, and drops
    // them while there is none (before the root, or after a failed start).
    static void installMessageHook();
    // Lets the pages outside the sales screens ask the account picker.
    static void installAccountPicker();
    // Takes over the earlier app's data once, reports a run that did anything
    // in the sync log (and its error in the crash log), then reloads the settings.
    static QCoro::Task<> importEarlierApp();
    static QString importLine(const ImportReport &report);
};
