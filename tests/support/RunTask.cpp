/*
 * Turns the event loop between checks of a condition, testing it before the deadline so that one
 * already true succeeds even with a zero bound.
 */
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace test_support {

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds bound)
{
    QDeadlineTimer deadline(bound);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

}
