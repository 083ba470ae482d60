#pragma once

#include "sync/Completion.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <memory>

// What a page or a dialog closed with, once it has closed: the one value its
// opener waits for. A copy shares the outcome, so the waiter keeps it alive
// whatever happens to the page.
struct Closing {
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    std::shared_ptr<QVariant> value = std::make_shared<QVariant>();

    // The first call decides; later ones change nothing.
    void finish(const QVariant &result = {}) const;
    // The same once control is back in the event loop: the waiter never goes
    // on in the middle of the close or the deletion that answered it.
    void finishLater(const QVariant &result = {}) const;
    bool isDone() const { return done->isDone(); }

    // The value once closed; nothing (an invalid value) when closed without one.
    static QCoro::Task<QVariant> wait(Closing closing);
};
