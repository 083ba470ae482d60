#pragma once

#include "data/CountStore.h"
#include "net/JsonValue.h"
#include "net/SaveResponse.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

// Sends a stock count to the server, or queues it, so that a count is applied once: what was
// sent leaves the device in the same transaction as the outcome that takes it (the queued
// operation, or the server's acceptance), and a process ended while the answer is on its way
// leaves the count held for the user instead of open.
class CountApply {
public:
    struct Outcome {
        // The server's answer, or the queued answer (also when held: it may already be applied).
        std::optional<SaveResponse> answer;
        bool held = false;
        // Set when the sent lines were cleared: what the store's count holds now.
        std::optional<CountStore::Left> left;
    };

    // Fails with OnlineOnly for a user who may not queue, and with what the server's exchange
    // raised when it did not act on the count; the lines then stay.
    static QCoro::Task<Outcome> apply(JsonObjectPtr payload, QString descr, double total, QString scope, qint64 wid,
                                      QList<CountSent> sent);

    // The moments of an online apply after which something has changed; tests end the process at each.
    enum class Step { Marked, Answered, Settled };
    static inline std::function<void(Step)> afterStep;

private:
    static QCoro::Task<Outcome> _queue(PendingOp op, qint64 wid, QList<CountSent> sent, bool held, QString mark);
    static void _stepDone(Step step);
};
