#pragma once

#include "data/ItemKeys.h"
#include "net/JsonValue.h"
#include "net/PosItem.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>
#include <vector>

// Large lists let go of in slices on later turns of the event loop, on the UI thread that
// made them: dropping a hundred thousand items at once frees a million small blocks in one
// stretch, and blocks freed on a worker go back to this thread's allocator as a list that
// its next allocation walks whole, which held the window for 20 ms.
class LaterRelease {
public:
    static void items(QList<PosItem> items);
    static void objects(JsonListPtr objects);
    static void fields(std::vector<ItemKeys::Fields> fields);
    static qsizetype pending();
    // Lets go of everything queued at once.
    static void resetForTest();

    class Held;

private:
    static void _queue(std::unique_ptr<Held> held);
    static QCoro::Task<> _drain();
    static std::vector<std::unique_ptr<Held>> &queue();
    static inline bool draining_ = false;
};
