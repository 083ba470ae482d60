#pragma once

#include <QStringList>

#include <functional>

class AppWindow;

// The program: one instance per user session, its main window, its event loop.
class QelRorod {
public:
    // Brings the application up in the window: gives it its root.
    using Start = std::function<void(AppWindow &window, const QStringList &arguments)>;

    // The whole run; the exit code: 0 after a normal end and when another
    // instance runs (that one is asked to raise its window), 1 when the main
    // window cannot be made.
    static int Run(int argc, char **argv, const Start &start);
};
