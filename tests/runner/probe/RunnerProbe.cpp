// The program as its tests start it: the real run, with a root of its own that
// reports on standard output what the tests look for:
//   "arguments [...]"   the texts the start received, as JSON
//   "minimized"         the window has shown its first frame and was then minimised
//   "restored"          a later start brought it back
//   "print host gone", "root gone"   in the order they went
// A line "close" on standard input closes the window.
#include "runner/AppWindow.h"
#include "runner/QelRorod.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// Tells when the window leaves the minimised state.
class StateWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            const bool minimized = static_cast<QWidget *>(watched)->isMinimized();
            if (minimized != minimized_)
                say(minimized ? "minimized" : "restored");
            minimized_ = minimized;
        }
        return false;
    }

private:
    bool minimized_ = false;
};

void closeOnCommand(AppWindow &window)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
        char buffer[64];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            input->setEnabled(false);
            return;
        }
        if (QByteArray(buffer, int(read)).startsWith("close"))
            window.close();
    });
}

void startProbe(AppWindow &window, const QStringList &arguments)
{
    say("arguments " + QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
    window.installEventFilter(new StateWatch(&window));
    QObject::connect(&window, &AppWindow::Revealed, &window, [&window] { window.showMinimized(); });
    QObject::connect(window.PrintHost(), &QObject::destroyed, [] { say("print host gone"); });
    auto *root = new QWidget;
    QObject::connect(root, &QObject::destroyed, [] { say("root gone"); });
    window.SetRoot(root);
    closeOnCommand(window);
}

}

int main(int argc, char **argv) { return QelRorod::Run(argc, argv, startProbe); }
