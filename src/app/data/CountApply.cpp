/*
 * Sends a count to the server, or queues it, and clears the sent lines along with recording the
 * outcome. Offline it goes straight to the queue. Online a mark is stored before the request, and
 * the mark is removed in the transaction that queues or settles the count, or by itself when the
 * lines are to stay.
 */
#include "data/CountApply.h"

#include "core/Clock.h"
#include "core/L.h"
#include "data/Data.h"
#include "data/OnlineOnly.h"
#include "net/Api.h"
#include "net/Json.h"
#include "net/NetFault.h"
#include "session/AppSession.h"

void CountApply::_stepDone(Step step)
{
    if (afterStep)
        afterStep(step);
}

QCoro::Task<CountApply::Outcome> CountApply::_queue(PendingOp op, qint64 wid, QList<CountSent> sent, bool held,
                                                    QString mark)
{
    if (held)
        op.lastError = PendingOp::outcomeUnknownMark;
    const auto [id, left] = co_await CountStore::queue(op, wid, sent, mark);
    if (Data::pendingChanged)
        co_await Data::pendingChanged();
    const QString message = held ? op.errorText() : L::t(QStringLiteral("svc.queuedSave"));
    co_return Outcome{SaveResponse::from(id, message, true, true), held, left};
}

QCoro::Task<CountApply::Outcome> CountApply::apply(JsonObjectPtr payload, QString descr, double total, QString scope,
                                                   qint64 wid, QList<CountSent> sent)
{
    PendingOp op;
    op.scope = scope;
    op.kind = QStringLiteral("stockcount");
    op.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload)));
    op.descr = descr;
    op.total = total;
    op.createdAt = Clock::now();
    if (AppSession::offline()) {
        if (AppSession::onlineOnly())
            throw OnlineOnly();
        co_return co_await _queue(op, wid, sent, false, QString());
    }
    // Stored before the request, so that a process ended in between leaves something for
    // settleInterrupted() to find.
    const CountStore::Sending sending = co_await CountStore::markSending(op, wid, sent);
    _stepDone(Step::Marked);
    std::optional<SaveResponse> answer;
    std::optional<NetFault> fault;
    std::exception_ptr failure;
    // The exceptions are only kept here and acted on below, because a catch block cannot contain
    // co_await.
    try {
        answer = co_await Api::saveStockCount(payload);
    } catch (const NetFault &e) {
        fault = e;
    } catch (...) {
        failure = std::current_exception();
    }
    _stepDone(Step::Answered);
    if (failure) {
        co_await CountStore::dropMark(sending.mark);
        std::rethrow_exception(failure);
    }
    if (fault) {
        Data::markOffline();
        if (AppSession::onlineOnly()) {
            co_await CountStore::dropMark(sending.mark);
            throw OnlineOnly();
        }
        // A request that left the device may have been applied, so its count is queued as held;
        // one that never left is queued as an ordinary operation.
        co_return co_await _queue(op, wid, sent, fault->requestSent, sending.mark);
    }
    // An empty or unreadable answer may follow the count's own save: a second apply could double it.
    if (!answer)
        co_return co_await _queue(op, wid, sent, true, sending.mark);
    if (!answer->ok()) {
        co_await CountStore::dropMark(sending.mark);
        co_return Outcome{answer, false, std::nullopt};
    }
    const CountStore::Left left = co_await CountStore::settleAccepted(sending);
    _stepDone(Step::Settled);
    co_return Outcome{answer, false, left};
}
