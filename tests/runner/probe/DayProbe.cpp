// The program with its real start, driven through its window by the test that
// started it (see WindowDriver): the end-to-end day runs against this.
#include "WindowDriver.h"

#include "runner/AppWindow.h"
#include "runner/ApplicationStart.h"
#include "runner/QelRorod.h"

namespace {

void startDriven(AppWindow &window, const QStringList &arguments)
{
    ApplicationStart::Begin(window, arguments);
    new WindowDriver(window);
}

}

int main(int argc, char **argv) { return QelRorod::Run(argc, argv, startDriven); }
