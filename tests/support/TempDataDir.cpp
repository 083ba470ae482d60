/*
 * Gives a test a private data folder and puts process-wide state back to its start, so one test's
 * leavings do not reach the next. The constructor redirects LOCALAPPDATA and then resets the
 * services; the destructor resets them again before it restores the variable. resetServices() goes
 * through the stores, paths, settings, network and scanning state, then hands over to resetShell()
 * for the windows and Qt's own globals. Everything touched is static or belongs to the process, so
 * two live instances would share it.
 */
#include "support/TempDataDir.h"

#include "StartSteps.h"
#include "Main.h"
#include "RorodApp.h"
#include "RorodApplication.h"
#include "core/AppAssets.h"
#include "core/AppPaths.h"
#include "core/Crash.h"
#include "core/L.h"
#include "core/SafeText.h"
#include "data/Data.h"
#include "data/LocalStore.h"
#include "data/OrvaneStore.h"
#include "core/PrefStore.h"
#include "data/Settings.h"
#include "native/Geo.h"
#include "native/NativeChannel.h"
#include "net/Api.h"
#include "net/NetLog.h"
#include "net/NetState.h"
#include "print/BarcodeFonts.h"
#include "scan/ScanTargets.h"
#include "scan/Wedge.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "sync/SyncTrace.h"
#include "ui/CatalogUi.h"
#include "ui/AccountPick.h"
#include "ui/Desk.h"
#include "ui/Dialogs.h"
#include "ui/ErrorNotice.h"
#include "ui/OrvaneMode.h"
#include "ui/PageStack.h"
#include "ui/QtTexts.h"
#include "ui/ThemeChoice.h"
#include "ui/pages/shell/LoginPage.h"
#include "ui/pages/shell/HomeScreens.h"
#include "ui/pages/sales/PosState.h"
#include "ui/safety_net.h"
#include "ui_kit/QelTheme.h"

#include <QApplication>
#include <QLocale>
#include <QStyle>

namespace test_support {

TempDataDir::TempDataDir()
    : previous_(qgetenv("LOCALAPPDATA")), hadPrevious_(qEnvironmentVariableIsSet("LOCALAPPDATA"))
{
    qputenv("LOCALAPPDATA", dir_.path().toUtf8());
    // Comes after the redirect, so a path worked out from now on leads into the temporary folder.
    resetServices();
}

TempDataDir::~TempDataDir()
{
    // Runs while the variable still names the temporary folder and before dir_, destroyed after
    // this body, removes it.
    resetServices();
    // qgetenv() gives an empty array for an unset variable as well as an empty one, so the flag
    // decides between restoring and unsetting.
    if (hadPrevious_)
        qputenv("LOCALAPPDATA", previous_);
    else
        qunsetenv("LOCALAPPDATA");
}

// Only joins the path; it does not create the folder.
QString TempDataDir::dataFolder() const { return dir_.path() + "/Orvane Soft/Didov"; }

void TempDataDir::resetServices()
{
    Data::resetForTest();
    LocalStore::resetForTest();
    OrvaneStore::resetForTest();
    SyncService::resetForTest();
    SyncTrace::resetForTest();
    AppPaths::resetForTest();
    PrefStore::resetForTest();
    Settings::resetForTest();
    L::resetForTest();
    OrvaneMode::resetForTest();
    AccountPick::resetForTest();
    ThemeChoice::resetForTest();
    Crash::resetForTest();
    Geo::resetForTest();
    NativeChannel::resetForTest();
    Api::resetForTest();
    NetLog::resetForTest();
    NetState::resetForTest();
    SafeText::resetForTest();
    AppSession::resetForTest();
    AppAssets::resetForTest();
    BarcodeFonts::resetForTest();
    StartSteps::installHooks();
    QelTheme::resetForTest();
    Wedge::resetForTest();
    ScanTargets::resetForTest();
    Desk::resetForTest();
    CatalogUi::resetForTest();
    PosState::resetForTest();
    resetShell();
}

// The shell's process-wide state lives in Qt itself too: the palette, the
// translators, the locale and the direction.
void TempDataDir::resetShell()
{
    Main::resetForTest();
    RorodApplication::toolkitError = nullptr;
    ErrorNotice::resetForTest();
    PageStack::resetForTest();
    RorodApp::loginPage = nullptr;
    LoginPage::resetForTest();
    HomeScreens::resetForTest();
    safety_net::resetForTest();
    Dialogs::use(nullptr);
    QtTexts::resetForTest();
    QLocale::setDefault(QLocale::system());
    // Style and palette need a QApplication. With no application, or a plain QCoreApplication, the
    // cast gives null and the reset ends here.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QApplication::setPalette(QApplication::style()->standardPalette());
}

}
