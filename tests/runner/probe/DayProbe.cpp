// The program with its real start, driven through its window by the test that
// started it (see WindowDriver): the end-to-end day runs against this. With
// QEL_PROBE_BASELINE set it shows a bare window of the toolkit instead, the
// baseline the program's own start-up costs are measured against.
#include "WindowDriver.h"

#include "net/Api.h"
#include "runner/AppWindow.h"
#include "runner/ApplicationStart.h"
#include "runner/QelRorod.h"

#include <QApplication>
#include <QLabel>

namespace {

void startDriven(AppWindow &window, const QStringList &arguments)
{
    // A day with time-outs at the server stays short.
    if (const int ms = qEnvironmentVariableIntValue("QEL_DAY_TIMEOUT_MS"); ms > 0)
        Api::setDefaultTimeoutForTest(std::chrono::milliseconds(ms));
    // Before the start, so that the driver sees every window the program shows.
    new WindowDriver(window);
    ApplicationStart::Begin(window, arguments);
}

int bareWindow(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("baseline"));
    window.setObjectName(QStringLiteral("baseline"));
    window.resize(1280, 720);
    window.show();
    new WindowDriver(window);
    return application.exec();
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QEL_PROBE_BASELINE"))
        return bareWindow(argc, argv);
    return QelRorod::Run(argc, argv, startDriven);
}
