#pragma once

#include <QByteArrayView>

// What the embedded browser starts with is the program's own choice. Switches
// from the environment or the command line (a debugging port, flags of any
// kind) would reach every printed document, so they go before the application
// object exists. The sandbox is off exactly when the process runs as root on
// Linux, where the browser refuses to start with it.
class BrowserSwitches {
public:
    // Before the application object: clears the browser's variables, takes its
    // switches out of argv (argc follows) and sets the sandbox.
    static void Prepare(int &argc, char **argv);
    // Moves the program's own arguments to the front of argv, ends them with a
    // null and gives their count: a remote-debugging switch is dropped, and so
    // is "--webEngineArgs" with every argument after it (all the browser's).
    static int KeepOwnArguments(int argc, char **argv);
    static bool SandboxOff() { return sandboxOff(); }
    // The crash log hears once per process that the browser runs without its sandbox.
    static void TellSandbox();

private:
    static bool IsBrowserSwitch(QByteArrayView argument);
    static bool IsBrowserArgumentsStart(QByteArrayView argument);
    static bool RunsAsRoot();
    static bool &sandboxOff();
};
