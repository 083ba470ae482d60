/*
 * Takes the program from its command line to its exit code: the single-instance claim comes before
 * the window, so a later start makes none, and `start` fills the window before the event loop
 * runs.
 */
#include "runner/QelRorod.h"

#include "runner/AppWindow.h"
#include "runner/BrowserSwitches.h"
#include "runner/ProgramArguments.h"
#include "runner/SingleInstance.h"

#include "RorodApplication.h"

#include <exception>
#include <memory>

namespace {

std::unique_ptr<AppWindow> openWindow()
{
    // A false from Open and a std::exception both end as null, which Run turns into exit code 1.
    try {
        auto window = std::make_unique<AppWindow>();
        if (!window->Open())
            return nullptr;
        window->QuitOnClose(true);
        return window;
    } catch (const std::exception &e) {
        qCritical("the main window cannot be made: %s", e.what());
        return nullptr;
    }
}

}

int QelRorod::Run(int argc, char **argv, const Start &start)
{
    BrowserSwitches::Prepare(argc, argv);
    RorodApplication application(argc, argv);
    // Qt has taken its own options out of argv by now.
    const QStringList arguments = ProgramArguments::FromArgv(argc, argv);

    SingleInstance instance(SingleInstance::DefaultFolder());
    if (!instance.Claim()) {
        instance.AskToRaise();
        return 0;
    }
    // Declared after the application object and so destroyed before it, as Qt requires of widgets.
    const std::unique_ptr<AppWindow> window = openWindow();
    if (!window)
        return 1;
    QObject::connect(&instance, &SingleInstance::RaiseRequested, window.get(), &AppWindow::RestoreAndRaise);
    start(*window, arguments);
    return RorodApplication::exec();
}
