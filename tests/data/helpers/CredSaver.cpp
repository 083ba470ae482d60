// Saves the sign-in of user<N> the given number of times in the data folder named by
// LOCALAPPDATA; exits 1 with the error at the first save that fails.
#include "data/Creds.h"
#include "data/Settings.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

namespace {

// Failures come back as text: a task that throws is never finished for QCoro::waitFor.
QCoro::Task<QString> saveAll(QString user, int times)
{
    try {
        co_await Settings::init();
        for (int i = 0; i < times; ++i) {
            const SavedCred cred{"demo", "Demo", user, QString::number(i), ""};
            co_await Creds::save(cred);
        }
    } catch (const std::exception &e) {
        co_return QString::fromLocal8Bit(e.what());
    }
    co_return QString();
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString error = QCoro::waitFor(saveAll("user" + args.value(1), args.value(2).toInt()));
    if (error.isEmpty())
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}
