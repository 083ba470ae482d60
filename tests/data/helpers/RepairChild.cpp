// Starts the database afresh in the data folder named by LOCALAPPDATA and kills itself
// with SIGKILL right after the fresh start's step whose number it is given.
#include "data/DataRepair.h"
#include "data/Settings.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <csignal>

namespace {

// Failures come back as a flag: a task that throws is never finished for QCoro::waitFor.
QCoro::Task<bool> freshStart()
{
    try {
        co_await Settings::init();
        co_await DataRepair::startFresh();
    } catch (...) {
        co_return false;
    }
    co_return true;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int killAt = app.arguments().value(1).toInt();
    DataRepair::afterStep = [killAt](DataRepair::FreshStep step) {
        if (int(step) == killAt)
            std::raise(SIGKILL);
    };
    return QCoro::waitFor(freshStart()) ? 0 : 1;
}
