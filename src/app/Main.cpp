/*
 * Brings the program up and decides which root the window shows. main() keeps the host, installs
 * the error routes and then runs startApp(), which wraps one run of start(). start() ends with the
 * application root in the window, or with a message and quit() when the data folder is taken. A
 * throw on the way puts the failure screen there instead, and its retry enters at startApp()
 * again, so the stored host and the installed routes serve later attempts too.
 */
#include "Main.h"

#include "RorodApp.h"
#include "RorodApplication.h"
#include "StartFailedApp.h"
#include "StartSteps.h"
#include "core/AppPaths.h"
#include "core/Crash.h"
#include "core/HeapTuning.h"
#include "core/L.h"
#include "data/DataFolderLock.h"
#include "data/Settings.h"
#include "scan/Scanner.h"
#include "sync/SyncService.h"
#include "ui/ErrorNotice.h"
#include "ui/FirstFrame.h"
#include "ui/OrvaneMode.h"
#include "ui/ThemeChoice.h"
#include "ui/widgets.h"
#include "ui_kit/KitFonts.h"
#include "ui_kit/KitStyle.h"

Main::RootHost &Main::_host()
{
    static RootHost host;
    return host;
}

void Main::_installErrorRoutes()
{
    RorodApplication::toolkitError = [](std::exception_ptr error, const QString &stack) {
        qWarning("%s: %s", qPrintable(Crash::toolkitLabel), qPrintable(Crash::describe(error)));
        Crash::report(error, Crash::toolkitLabel, stack);
    };
    Crash::uncaught = [](std::exception_ptr error, const QString &stack) {
        Crash::report(error, Crash::uncaughtLabel, stack);
    };
}

QCoro::Task<> Main::main(RootHost host)
{
    _host() = std::move(host);
    HeapTuning::retireIdleWorkers();
    // The fonts are read while the data folder is checked and made; the first text waits for them.
    KitFonts::loadAhead();
    StartSteps::installHooks();
    KitStyle::install();
    _installErrorRoutes();
    Crash::notice = [](std::exception_ptr error) {
        KitFonts::pin();
        ErrorNotice::show(error);
    };
    co_await startApp();
}

// QCoro tasks run at once up to their first suspension, so part of main() is done before this
// returns.
void Main::launch(RootHost host) { Crash::run(main(std::move(host))); }

QCoro::Task<> Main::startApp()
{
    std::exception_ptr failure;
    try {
        co_await start();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Logged without the crash notice, as the failure screen tells the user itself.
    Crash::log(failure, QStringLiteral("Start"), StackTrace::capture().text());
    KitFonts::pin();
    _host()(new StartFailedApp(failure, &Main::startApp));
}

QCoro::Task<> Main::start()
{
    // Comes first because Crash writes no file entry until the data folder is known.
    co_await AppPaths::data();
    co_await Settings::init();
    // Before anything writes into the folder: another program on it replaces what this one writes.
    if (!DataFolderLock::take()) {
        // A refusal returns normally, so startApp() sees no failure and puts up no failure screen.
        co_await _refuseDataInUse();
        co_return;
    }
    co_await StartSteps::importEarlierApp();
    co_await L::load();
    co_await ThemeChoice::loadDevice();
    co_await OrvaneMode::loadDevice();
    StartSteps::applyBuildNumber();
    StartSteps::installNetLogBase();
    StartSteps::installMessageHook();
    StartSteps::installAccountPicker();
    co_await Scanner::init();
    KitFonts::pin();
    auto *root = new RorodApp;
    _host()(root);
    // Loading the platform's network information takes longer than the login
    // page's first frame, and the page needs none of it to show.
    co_await FirstFrame::of(root);
    SyncService::init();
}

// Loads language and theme itself, as start() leaves before its own loads. The message is awaited,
// so quit() does not run under it.
QCoro::Task<> Main::_refuseDataInUse()
{
    co_await L::load();
    co_await ThemeChoice::loadDevice();
    KitFonts::pin();
    auto *root = new QWidget;
    _host()(root);
    co_await widgets::showMessage(root, L::t(QStringLiteral("warn")), L::t(QStringLiteral("data.inUse")));
    quit();
}

void Main::resetForTest()
{
    _host() = nullptr;
    quit = [] { QCoreApplication::quit(); };
}
