#pragma once

#include "net/PosItem.h"

#include <QCoro/QCoroTask>
#include <QList>

// Catalogues let go of in slices on later turns of the event loop: dropping a
// hundred thousand items at once frees a million small blocks in one stretch.
class LaterRelease {
public:
    static void items(QList<PosItem> items);
    static qsizetype pending();
    // Lets go of everything queued at once.
    static void resetForTest();

private:
    static QCoro::Task<> _drain();
    static QList<QList<PosItem>> &queue();
    static inline bool draining_ = false;
};
