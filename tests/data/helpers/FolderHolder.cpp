// Opens the store of the data folder named by LOCALAPPDATA, as the program does, says "held"
// (or "in use" when another process holds the folder) and keeps it until its input closes.
#include "data/DataFolderLock.h"
#include "data/LocalStore.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

namespace {

// Failures come back as a text: a task that throws is never finished for QCoro::waitFor.
QCoro::Task<QByteArray> open()
{
    try {
        co_await LocalStore::db();
    } catch (const DataInUse &) {
        co_return QByteArrayLiteral("in use");
    } catch (...) {
        co_return QByteArrayLiteral("failed");
    }
    co_return QByteArrayLiteral("held");
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray said = QCoro::waitFor(open());
    std::printf("%s\n", said.constData());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return said == "held" ? 0 : 3;
}
