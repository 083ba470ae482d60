/*
 * Settles a result that every copy of a Closing shares, storing the value before completing done,
 * so that a waiter resumed by the completion already finds it.
 */
#include "ui/Closing.h"

#include <QCoreApplication>

void Closing::finish(const QVariant &result) const
{
    if (done->isDone())
        return;
    *value = result;
    done->complete(true);
}

void Closing::finishLater(const QVariant &result) const
{
    const Closing self = *this;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, result] { self.finish(result); }, Qt::QueuedConnection);
}

QCoro::Task<QVariant> Closing::wait(Closing closing)
{
    co_await Completion::wait(closing.done);
    const QVariant result = *closing.value;
    co_return result;
}
