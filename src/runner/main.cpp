// QelRorod, the desktop program of Qel Didov, built as "qelfield".
#include "runner/AppWindow.h"
#include "runner/QelRorod.h"

#include <QWidget>

namespace {

// Where the application's start sequence runs: it brings the services up and
// gives the window its root. Until it exists the window hosts a blank root.
void startApplication(AppWindow &window, const QStringList &arguments)
{
    Q_UNUSED(arguments)
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("runner.placeholder"));
    window.SetRoot(root);
}

}

int main(int argc, char **argv) { return QelRorod::Run(argc, argv, startApplication); }
