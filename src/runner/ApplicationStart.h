#pragma once

#include <QStringList>

class AppWindow;
class QWidget;

// How the program brings the application up in its window: the start sequence
// hands the window its root, and the print host follows the company server's
// address from then on.
class ApplicationStart {
public:
    static void Begin(AppWindow &window, const QStringList &arguments);

private:
    static void HostRoot(AppWindow &window, QWidget *root);
    static void FollowServerAddress(AppWindow &window);
};
