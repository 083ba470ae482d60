/*
 * Counts the wake-ups of the calling thread's event dispatcher, connecting at the first call that
 * finds one, so passes before that go uncounted.
 */
#include "core/LoopPasses.h"

#include <QAbstractEventDispatcher>
#include <QPointer>

quint64 LoopPasses::count()
{
    // Each thread has its own count, and a new dispatcher is connected once without resetting it.
    static thread_local quint64 passes = 0;
    static thread_local QPointer<QAbstractEventDispatcher> counted;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && dispatcher != counted) {
        counted = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { ++passes; });
    }
    return passes;
}
