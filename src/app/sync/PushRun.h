#pragma once

#include "data/PendingOp.h"
#include "net/JsonObject.h"
#include "net/OkResponse.h"
#include "sync/SyncService.h"

#include <QCoro/QCoroTask>
#include <memory>

// One push of the signed-in scope's queue, oldest first. It keeps the scope it started
// with and stops when the session ends or changes hands, so one user's documents never
// go out under another's session.
class PushRun {
public:
    static QCoro::Task<PushCounts> run();

private:
    struct State;
    // What the loop does after one operation.
    enum class Next { Go, Again, Stop };
    // One answer of the server, whatever its model.
    struct Reply {
        bool exists = false;
        bool ok = false;
        qint64 id = 0;
        // A new customer's account.
        qint64 account = 0;
        QString message;
    };
    struct Caught {
        std::exception_ptr error;
    };
    // Awaits the work and hands back what it raised, if anything.
    static QCoro::Task<Caught> caught(QCoro::Task<> work);
    static QCoro::Task<> refetchCustomers();
    static QCoro::Task<std::optional<OkResponse>> postOf(qint64 voucherId, qint64 tp, JsonObjectPtr payload);
    static Reply replyOf(bool ok, qint64 id, const std::optional<QString> &message);

    static QCoro::Task<Next> one(std::shared_ptr<State> state, PendingOp listed);
    static QCoro::Task<Next> attempt(std::shared_ptr<State> state, PendingOp op);
    // A voucher the server saved before an earlier run ended while posting it: posted now, not saved again.
    static QCoro::Task<Next> finishSaved(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload,
                                         qint64 savedId);
    // Posts a voucher the server saved; a failure keeps it with its saved id, to be posted again.
    static QCoro::Task<Next> postSaved(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload,
                                       qint64 savedId);
    // An acceptance that gives an id the device already holds for another document.
    static QCoro::Task<bool> idTaken(std::shared_ptr<State> state, PendingOp op);
    // Commits the durable mark of the write that is about to leave.
    static QCoro::Task<> sending(std::shared_ptr<State> state, PendingOp op);
    static QCoro::Task<Reply> send(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload);
    static QCoro::Task<Next> accepted(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload);
    static QCoro::Task<Next> refused(std::shared_ptr<State> state, PendingOp op);
    // Held until the user decides: the server may have this operation already.
    static QCoro::Task<> markUnknown(PendingOp op);
    static QCoro::Task<Next> holdUnknown(std::shared_ptr<State> state, PendingOp op);
    static QCoro::Task<Next> hold(std::shared_ptr<State> state, PendingOp op, QString lastError);
    static QCoro::Task<Next> failure(std::shared_ptr<State> state, PendingOp op, std::exception_ptr error, bool inFlight);
    // The device's own database failed: nothing more is sent until it is repaired.
    static QCoro::Task<Next> dataStop(std::shared_ptr<State> state, PendingOp op, std::exception_ptr error,
                                      bool inFlight);
};
