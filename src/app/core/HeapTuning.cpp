#include "core/HeapTuning.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <mimalloc.h>

namespace {

// Longer than the allocator's delays before free pages may go back (25 and 500 ms).
constexpr int settledMs = 1000;
// Qt's own is 30 s.
constexpr int idleWorkerMs = 500;

}

// A worker hands its free pages back at once, however long that takes: it may sit idle for
// long after, and until it allocates again nothing would hand them back. The UI thread
// hands back what the allocator's delay lets go now, and the rest once the delay is over,
// in a turn of its own: an idle window would otherwise keep them.
void HeapTuning::giveBack()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        mi_collect(true);
        return;
    }
    mi_collect(false);
    if (application)
        QTimer::singleShot(settledMs, application, [] { mi_collect(false); });
}

void HeapTuning::retireIdleWorkers() { QThreadPool::globalInstance()->setExpiryTimeout(idleWorkerMs); }
