#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <functional>

class QWidget;

// The entry of the application: the routes of errors nothing else catches,
// the crash notice, and the start sequence, which brings the process-wide
// services up in a fixed order and hands the host a root: the application
// root, or the start-failure screen when a step throws.
class Main {
public:
    // Puts a root in the program's window, replacing the one there; the window
    // deletes the old root later (it may be the one asking).
    using RootHost = std::function<void(QWidget *root)>;

    // Once per process; never fails.
    static QCoro::Task<> main(RootHost host);
    // main() started without waiting, for a caller that is no coroutine.
    static void launch(RootHost host);
    // One whole attempt to start; on failure the start-failure screen, whose
    // retry calls this again. Never fails.
    static QCoro::Task<> startApp();
    // The steps in their order, each awaited before the next; fails with whatever a step throws.
    static QCoro::Task<> start();

    // Ends the program; tests watch it instead.
    static inline std::function<void()> quit = [] { QCoreApplication::quit(); };

    static void resetForTest();

private:
    // Another program holds the data folder: the user is told, and this one ends.
    static QCoro::Task<> _refuseDataInUse();
    static RootHost &_host();
    static void _installErrorRoutes();
};
