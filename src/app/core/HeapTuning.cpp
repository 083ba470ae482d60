#include "core/HeapTuning.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <mimalloc.h>

namespace {

// Longer than the allocator's delays before free pages may go back (25 and 500 ms).
constexpr int settledMs = 1000;
// Qt's own is 30 s.
constexpr int idleWorkerMs = 500;

}

// A worker hands its free pages back at once, however long that takes: it may sit idle for
// long after, and until it allocates again nothing would hand them back. What the UI thread
// asks for is done on a worker too, now and once the allocator's delay is over: the pages any
// thread left free wait in caches the allocator shares, and handing a refresh's hundreds of
// megabytes back to the system held the window for up to 27 ms.
void HeapTuning::giveBack()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        mi_collect(true);
        return;
    }
    const auto collectAside = [] { (void)QtConcurrent::run([] { mi_collect(false); }); };
    collectAside();
    QTimer::singleShot(settledMs, application, collectAside);
}

void HeapTuning::retireIdleWorkers() { QThreadPool::globalInstance()->setExpiryTimeout(idleWorkerMs); }
