#include "runner/ApplicationStart.h"

#include "Main.h"
#include "data/Settings.h"
#include "net/Api.h"
#include "runner/AppWindow.h"
#include "runner/PrintHostLoader.h"

#include <QPointer>
#include <QUrl>

void ApplicationStart::Begin(AppWindow &window, const QStringList &arguments)
{
    Q_UNUSED(arguments)
    Main::launch([&window](QWidget *root) { HostRoot(window, root); });
}

void ApplicationStart::HostRoot(AppWindow &window, QWidget *root)
{
    window.SetRoot(root);
    FollowServerAddress(window);
}

// Until the settings are read (a start that failed early) there is no address
// to give; the start-failure screen's retry comes back through here.
void ApplicationStart::FollowServerAddress(AppWindow &window)
{
    if (!Settings::isInitialised())
        return;
    const auto tell = [host = QPointer<PrintHostLoader>(window.PrintHost())] {
        if (host)
            host->SetServerAddress(QUrl(Api::baseUrl()));
    };
    tell();
    Api::addressChanged = tell;
}
