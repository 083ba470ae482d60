/*
 * Sends the queued operations of one scope to the server, one at a time, and settles each in the
 * local store as removed, held with an error, held with an unknown outcome, or left waiting. `run`
 * walks the list and obeys the `Next` that `one` returns; `attempt` re-reads and checks an
 * operation, `send` picks the request, and `accepted`, `refused` or `failure` records the result.
 * They share one `State`. A stored mark is written before a save leaves and `inFlight` is raised
 * right after it; together they tell later steps, and later runs, whether the server may already
 * have acted.
 */
#include "sync/PushRun.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/Errors.h"
#include "core/L.h"
#include "core/SafeText.h"
#include "data/BalanceGuard.h"
#include "data/Data.h"
#include "data/KnownIds.h"
#include "data/LocalStore.h"
#include "net/AddCustomerResponse.h"
#include "data/SqliteError.h"
#include "net/Api.h"
#include "net/Json.h"
#include "net/NetFault.h"
#include "net/NetLog.h"
#include "net/OkResponse.h"
#include "net/OutcomeUnknown.h"
#include "net/PartyRow.h"
#include "net/SaveResponse.h"
#include "net/SessionLost.h"
#include "session/AppSession.h"
#include "sync/AccGuard.h"
#include "sync/DocNote.h"
#include "sync/SyncTrace.h"
#include "sync/payload_rules.h"

namespace {

// The session ended or changed hands while the push waited.
class _SessionMoved : public std::runtime_error {
public:
    _SessionMoved() : std::runtime_error("the session changed during the push") {}
};

// `send` calls this before it writes the mark, so an action outside 1 to 7 throws with nothing in
// flight and `failure` holds the operation with the error text.
QString srvPath(qint64 action)
{
    switch (action) {
    case 1:
        return QStringLiteral("Service/VisitStart");
    case 2:
        return QStringLiteral("Service/VisitSteps");
    case 3:
        return QStringLiteral("Service/VisitAddPart");
    case 4:
        return QStringLiteral("Service/VisitAddPhoto");
    case 5:
        return QStringLiteral("Service/VisitSign");
    case 6:
        return QStringLiteral("Service/VisitFinish");
    case 7:
        return QStringLiteral("Service/VisitDeletePart");
    default:
        throw ArgumentError(QStringLiteral("unknown service action %1").arg(action));
    }
}

}

// Built outside the coroutines: GCC 12 mishandles a braced temporary in co_return.
PushRun::Reply PushRun::replyOf(bool ok, qint64 id, const std::optional<QString> &message)
{
    // A default `Reply` has `exists` false and stands for an empty or unreadable answer, which
    // `refused` treats as an unknown outcome; this flag is what sets a real refusal apart.
    Reply reply;
    reply.exists = true;
    reply.ok = ok;
    reply.id = id;
    reply.message = message.value_or(QString());
    return reply;
}

// C++ forbids `co_await` inside a catch handler, so callers that must await more work after a
// failure get the exception back as a value. A null `error` means the work finished.
QCoro::Task<PushRun::Caught> PushRun::caught(QCoro::Task<> work)
{
    Caught outcome;
    try {
        co_await std::move(work);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<std::optional<OkResponse>> PushRun::postOf(qint64 voucherId, qint64 tp, JsonObjectPtr payload)
{
    // A null date is passed on as empty text and does not go through `dotNetText`.
    const JsonValue date = payload->value(u"GetPDate");
    const QString text = date.isNull() ? QString() : Api::dotNetText(date);
    co_return co_await Api::postTakePay(voucherId, tp, text);
}

// Lives for one push and is shared by its coroutines, so what one operation brings (real customer
// ids, accepted ids, the used re-login) reaches the operations after it.
struct PushRun::State {
    // Set once at the start and never updated: it is the reference the current session is compared
    // with.
    QString scope;
    PushCounts counts;
    // Maps the negative temporary ids of customers made on the device to the ids the server gave
    // them in this push.
    SyncService::IdMap ids;
    // Allows one successful silent re-login per push. Without the bound, a session that keeps
    // dropping would repeat the same operation through `Next::Again` without end.
    bool reloginUsed = false;
    bool customerCreated = false;
    // The current operation's own save is under way: a fault now may come after the server acted.
    bool inFlight = false;
    // The listed copy at first, then the stored one once `attempt` has read it; `failure` works
    // from this, so it writes back the current attempt count.
    PendingOp current;
    // The server's answer to the current operation.
    Reply reply;
    // The ids accepted in this push, by kind of operation.
    QHash<QString, QSet<qint64>> accepted;

    bool ours() const { return AppSession::hasSession() && AppSession::scope() == scope; }
    // Called after awaits, because the user can sign out or switch while a coroutine is suspended.
    // The throw ends in `failure`, which stops the push.
    void check() const
    {
        if (!ours())
            throw _SessionMoved();
    }
};

QCoro::Task<PushCounts> PushRun::run()
{
    auto state = std::make_shared<State>();
    state->scope = AppSession::scope();
    QList<PendingOp> ops;
    try {
        ops = co_await LocalStore::pending(state->scope);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        SyncTrace::line(QStringLiteral("تعذّرت قراءة صندوق الصادر: ") + Crash::describe(error));
        SyncService::_dataFault(error, StackTrace::capture());
        // An unreadable queue is not an empty one: the cycle answers the fault.
        throw;
    }
    SyncTrace::line(QStringLiteral("الصندوق يحوي ") + QString::number(ops.size()) + QStringLiteral(" حركة للنطاق ") + state->scope);
    // `i` moves only on `Go`. `Again` runs the same entry once more after a re-login, and
    // `attempt` then reads it afresh from the store.
    for (qsizetype i = 0; i < ops.size();) {
        if (!state->ours()) {
            SyncTrace::line(QStringLiteral("   ⏸ تغيّرت الجلسة — بقية الصندوق لصاحبها في دورة قادمة"));
            break;
        }
        const Next next = co_await one(state, ops[i]);
        if (next == Next::Stop)
            break;
        if (next == Next::Go)
            ++i;
    }
    // The screens' customer list learns the new customers' real ids; a failure only waits for its next read.
    if (state->customerCreated && !AppSession::offline() && state->ours())
        co_await caught(refetchCustomers());
    co_return state->counts;
}

QCoro::Task<> PushRun::refetchCustomers() { co_await Data::customers(); }

QCoro::Task<PushRun::Next> PushRun::one(std::shared_ptr<State> state, PendingOp listed)
{
    SyncTrace::line(QStringLiteral("↦ ") + SyncTrace::describe(listed)
        + (listed.attempts >= 1 ? QStringLiteral("  [محاولة سابقة: ") + QString::number(listed.attempts) + QStringLiteral("]")
                                : QString()));
    // Reset for each operation: holding an accepted reply that had no id leaves the flag true, and
    // a fault in the next operation's checks would then look like one raised during a save.
    state->inFlight = false;
    state->current = listed;
    std::exception_ptr error;
    Next next = Next::Go;
    try {
        next = co_await attempt(state, listed);
    } catch (...) {
        // Only stored here, since `failure` has to be awaited and that cannot happen inside the
        // handler.
        error = std::current_exception();
    }
    if (!error)
        co_return next;
    const PendingOp current = state->current;
    const Next after = co_await failure(state, current, error, state->inFlight);
    co_return after;
}

// Settles first what earlier runs left behind, then makes the checks that need no request, and
// only then takes the balance guard and sends. An early return therefore means that this run has
// sent nothing for the operation, except where `finishSaved` posts a voucher.
QCoro::Task<PushRun::Next> PushRun::attempt(std::shared_ptr<State> state, PendingOp listed)
{
    // The page of pending operations may have changed or removed it since the list was read.
    const std::optional<PendingOp> stored = co_await LocalStore::pendingOp(listed.id);
    state->check();
    if (!stored) {
        SyncTrace::line(QStringLiteral("   لم تعد الحركة في الصندوق — تخطٍّ"));
        co_return Next::Go;
    }
    PendingOp op = *stored;
    state->current = op;
    // Skipped on every push until the user decides, and counted as held each time.
    if (op.outcomeUnknown()) {
        SyncTrace::line(QStringLiteral("   محجوزة: نتيجة إرسالها السابق مجهولة — تنتظر قرار المستخدم (إعادة الإرسال أو الحذف)"));
        ++state->counts.held;
        co_return Next::Go;
    }
    // A mark left by an earlier run: its write may have reached the server before that run ended.
    const std::optional<qint64> mark = co_await LocalStore::sendingMark(op.id);
    state->check();
    // An empty optional does not equal 0, so an operation without a mark passes on. A mark of 0 is
    // a save whose answer was never recorded; any other value is the id of a voucher already
    // saved, handled once the payload is decoded.
    if (mark == 0) {
        SyncTrace::line(QStringLiteral("   انقطع تشغيل سابق أثناء إرسالها — نتيجتها مجهولة"));
        const Next after = co_await holdUnknown(state, op);
        co_return after;
    }
    const JsonValue decoded = Json::parse(op.payloadJson.toUtf8());
    // A payload that decodes to null is deleted and enters no count, while another value that is
    // not an object throws below and is held with its error.
    if (decoded.isNull()) {
        SyncTrace::line(QStringLiteral("   حمولة تالفة (فكّها أعاد فارغاً) — حُذفت الحركة"));
        co_await LocalStore::deleteOp(op.id);
        co_return Next::Go;
    }
    if (!decoded.isObject())
        throw JsonFormatError(QStringLiteral("the payload is not a JSON object"), 0);
    const JsonObjectPtr payload = decoded.object();
    // Comes before the id and account checks, as the document is already saved and only its
    // posting is left.
    if (mark) {
        const Next after = co_await finishSaved(state, op, payload, *mark);
        co_return after;
    }

    if (op.kind != u"customer") {
        // Edits the payload in place. If queued customer 7 was accepted earlier in this push with
        // account 512, a -1000007 in one of the places it looks at becomes 512. Customers are left
        // out because they are the source of these ids.
        const SyncService::Remapped remap = SyncService::remapTempIds(*payload, state->ids);
        if (remap.changed) {
            op.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload)));
            // On failure the ids are still replaced in memory; the store gets them at the next push.
            co_await caught(LocalStore::setPayload(op.id, op.payloadJson));
            state->check();
            SyncTrace::line(QStringLiteral("   استُبدل معرّف عميل مؤقت بالمعرّف الحقيقي"));
        }
        if (!remap.allResolved) {
            SyncTrace::line(QStringLiteral("   محجوزة: بطاقة العميل الجديد لم تُرحّل بعد"));
            const QString why = L::t(QStringLiteral("svc.custPending"));
            const Next after = co_await hold(state, op, why);
            co_return after;
        }
    }
    // Runs after the remap, so the two accounts are compared by the ids the server will receive.
    if (const qint64 same = AccGuard::offender(*payload); same > 0) {
        SyncTrace::line(QStringLiteral("   محجوزة: حساب المدين هو نفسه حساب الدائن (#") + QString::number(same) + QStringLiteral(")"));
        const QString why = AccGuard::message(QStringLiteral("acc.sameSave"), same);
        const Next after = co_await hold(state, op, why);
        co_return after;
    }

    // Held while it is sent and confirmed; given back on every way out of here.
    const BalanceGuard lock = co_await Data::balanceAcquire();
    // The wait for the guard is one more point where the session can change; a throw here comes
    // before any request and gives the guard back.
    state->check();
    // Kept in the state because `idTaken`, `accepted` and `refused` read the answer from there and
    // not from a parameter.
    state->reply = co_await send(state, op, payload);
    const Reply reply = state->reply;
    Next after = Next::Go;
    if (reply.exists && reply.ok && reply.id <= 0) {
        // It says it acted and does not say on what: sent again, it could make a second one.
        SyncTrace::line(QStringLiteral("   ✘ قَبِلها الخادم دون معرّف (id=") + QString::number(reply.id) + QStringLiteral(") — نتيجتها مجهولة"));
        after = co_await holdUnknown(state, op);
    } else if (!reply.exists || !reply.ok) {
        after = co_await refused(state, op);
    } else if (co_await idTaken(state, op)) {
        SyncTrace::line(QStringLiteral("   ✘ أعاد الخادم معرّفاً يخصّ مستنداً آخر على الجهاز (") + QString::number(reply.id)
            + QStringLiteral(") — نتيجتها مجهولة"));
        after = co_await holdUnknown(state, op);
    } else if (op.kind == u"takepay") {
        // The saved id goes with the mark first, so a run that ends while posting leaves a voucher to post, not to save.
        co_await LocalStore::markSending(op.id, reply.id);
        // The save is settled and its id stored, so a later fault must not count as one of unknown
        // outcome: `failure` would overwrite or clear the mark that leads the next push to
        // `finishSaved`.
        state->inFlight = false;
        state->check();
        after = co_await postSaved(state, op, payload, reply.id);
    } else {
        // For queue id 7 accepted as customer 88 with account 512, the map gains -1000007 to 512
        // and -2000007 to 88. It must be filled before `accepted`, which hands it to the removal
        // that rewrites the queued documents. Without an account above 0 the first id stays
        // unmapped.
        if (op.kind == u"customer") {
            if (reply.account > 0)
                state->ids.insert(-op.id - 1000000, reply.account);
            state->ids.insert(-op.id - 2000000, reply.id);
            state->customerCreated = true;
        }
        after = co_await accepted(state, op, payload);
    }
    co_return after;
}

QCoro::Task<bool> PushRun::idTaken(std::shared_ptr<State> state, PendingOp op)
{
    const Reply reply = state->reply;
    // A service action answers with its visit's id, which every action of that visit shares.
    if (op.kind == u"srv")
        co_return false;
    // Kinds other than customer and takepay have no lookup below, so for them this set, filled by
    // `accepted`, is the whole check.
    if (state->accepted.value(op.kind).contains(reply.id))
        co_return true;
    bool known = false;
    if (op.kind == u"customer")
        known = co_await KnownIds::customer(reply.id, reply.account);
    else if (op.kind == u"takepay")
        known = co_await KnownIds::voucher(reply.id, op.id);
    co_return known;
}

QCoro::Task<PushRun::Next> PushRun::finishSaved(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload,
                                                 qint64 savedId)
{
    SyncTrace::line(QStringLiteral("   حفظها الخادم سابقاً (المعرّف ") + QString::number(savedId)
        + QStringLiteral(") ولم تُرحَّل بعد — تُرحَّل الآن دون حفظ ثانٍ"));
    const BalanceGuard lock = co_await Data::balanceAcquire();
    state->check();
    // Rebuilds the answer the earlier run received, since `accepted` takes the id from the state.
    state->reply = replyOf(true, savedId, std::nullopt);
    const Next after = co_await postSaved(state, op, payload, savedId);
    co_return after;
}

namespace {

// The server's own answer to a voucher posted twice.
bool alreadyPosted(const std::optional<OkResponse> &answer)
{
    // Counts as success in `postSaved`, so repeating a posting whose answer was lost still
    // completes the voucher. The match depends on the server's exact wording.
    return answer && !answer->ok()
        && answer->message().value_or(QString()).contains(QStringLiteral("السند مرحل مسبقا"));
}

// Why the posting failed, as the pending page shows it.
QString unpostedText(const QString &why) { return L::f(QStringLiteral("svc.notPosted"), {why}); }

}

// Ends in one of three ways: posted and removed through `accepted`, stopped by a network fault, or
// noted as saved but not posted while the queue goes on. A lost session is rethrown for `failure`
// to handle.
QCoro::Task<PushRun::Next> PushRun::postSaved(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload,
                                               qint64 savedId)
{
    std::optional<OkResponse> answer;
    std::exception_ptr fault;
    bool unreachable = false;
    try {
        answer = co_await postOf(savedId, op.tp, payload);
    } catch (const SessionLost &) {
        // The mark keeps the saved id: after the re-login the voucher is posted, not saved again.
        throw;
    } catch (const NetFault &) {
        unreachable = true;
        fault = std::current_exception();
    } catch (...) {
        fault = std::current_exception();
    }
    // Nothing is written or counted here: the stored mark still holds the saved id, and the next
    // push posts from it.
    if (unreachable) {
        SyncTrace::line(QStringLiteral("   ⏸ انقطاع شبكة أثناء الترحيل: ") + Crash::describe(fault));
        SyncService::wentOffline();
        co_return Next::Stop;
    }
    // A throw here leaves even a finished posting unrecorded. The mark makes the next push post
    // again, and an already-posted answer is then accepted.
    state->check();
    if (!fault && ((answer && answer->ok()) || alreadyPosted(answer))) {
        const Next after = co_await accepted(state, op, payload);
        co_return after;
    }
    // The reason is taken in this order: the exception, the server's own message if it is not
    // empty, then a general text.
    const QString why = fault ? Crash::describe(fault)
        : answer && answer->message() && !answer->message()->isEmpty()
        ? SafeText::clean(*answer->message())
        : L::t(QStringLiteral("svc.unexpected"));
    SyncTrace::line(QStringLiteral("   ✘ حُفظ السند (المعرّف ") + QString::number(savedId) + QStringLiteral(") ولم يُرحَّل: ") + why);
    // A failed write is ignored, because the mark already in the store holds the saved id.
    co_await caught(LocalStore::noteUnposted(op.id, op.attempts + 1, unpostedText(why), savedId));
    ++state->counts.failed;
    co_return Next::Go;
}

QCoro::Task<> PushRun::sending(std::shared_ptr<State> state, PendingOp op)
{
    // Mark first, flag second. If the mark cannot be written, the fault arrives with `inFlight`
    // false and `dataStop` ends the push without calling the outcome unknown, as no save has left.
    // With the order reversed, an unsent operation would be held for the user.
    co_await LocalStore::markSending(op.id);
    state->inFlight = true;
}

// The service path and the document number are obtained before `sending`, so a fault in getting
// them is not taken for one that may have followed a save.
QCoro::Task<PushRun::Reply> PushRun::send(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload)
{
    const auto saveReply = [](const std::optional<SaveResponse> &r) {
        return r ? replyOf(r->ok(), r->id(), r->message()) : Reply();
    };
    // Writes into the payload object that `attempt` also passes to `accepted`, so the confirmation
    // sees the number too. The stored text is not changed here, so a retry starts without the
    // number and asks for a new one.
    const auto numbered = [&](const QString &key, const QString &number) {
        payload->insert(key, number);
        DocNote::withNumber(*payload, number);
        SyncTrace::line(QStringLiteral("   رقم المستند من الخادم: ") + number);
    };

    if (op.kind == u"customer") {
        const auto text = [&](const char *key) { return Api::dotNetText(payload->value(QString::fromLatin1(key))); };
        co_await sending(state, op);
        const std::optional<AddCustomerResponse> r = co_await Api::addCustomer(
            text("name"), text("phone"), text("mobile"), text("taxNum"), text("address"), text("city"), text("note"));
        state->inFlight = false;
        if (!r)
            co_return Reply();
        // `mid` serves as the id and `aid` as the account; both are read only from a positive
        // answer and are 0 on a refusal.
        Reply reply = replyOf(r->ok(), r->ok() ? r->mid() : 0, r->message());
        reply.account = r->ok() ? r->aid() : 0;
        co_return reply;
    }
    if (op.kind == u"visit") {
        co_await sending(state, op);
        co_return saveReply(co_await Api::visitSave(payload));
    }
    if (op.kind == u"srv") {
        const QString path = srvPath(op.tp);
        co_await sending(state, op);
        const std::optional<OkResponse> r = co_await Api::srvPost(path, payload);
        // A successful action takes `op.prop` as its id. With a prop of 0 or less it would land in
        // the accepted-without-an-id case of `attempt`.
        co_return r ? replyOf(r->ok(), r->ok() ? op.prop : 0, r->message()) : Reply();
    }
    if (op.kind == u"stockcount") {
        co_await sending(state, op);
        co_return saveReply(co_await Api::saveStockCount(payload));
    }
    if (op.kind == u"takepay") {
        const QString number = co_await Api::maxNumTakePay(op.prop, op.tp);
        // Asking for the number was a wait as well; this check comes before the mark, so a changed
        // session leaves nothing to settle.
        state->check();
        numbered(QStringLiteral("GetPnum"), number);
        co_await sending(state, op);
        co_return saveReply(co_await Api::saveTakePay(payload));
    }
    // Any kind not handled above is sent as an invoice. A `GetIID` of 35 edits an existing
    // document and requests no number, while 0 asks the server for the next one.
    if (payload_rules::payloadInt(payload->value(u"GetIID")) > 0) {
        SyncTrace::line(QStringLiteral("   تعديل مستند قائم (GetIID>0) — يحتفظ برقمه"));
    } else {
        const QString number = co_await Api::maxNumInvoice(op.tp, op.prop);
        state->check();
        numbered(QStringLiteral("GetINum"), number);
    }
    co_await sending(state, op);
    co_return saveReply(co_await Api::saveInvoice(payload));
}

QCoro::Task<PushRun::Next> PushRun::accepted(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload)
{
    const Reply reply = state->reply;
    state->inFlight = false;
    // Recorded before the removal, so a later operation of the same kind that gets this id back is
    // caught by `idTaken`.
    state->accepted[op.kind].insert(reply.id);
    SyncTrace::line(QStringLiteral("   ✔ قَبِلها الخادم — المعرّف ") + QString::number(reply.id)
        + (reply.message.isEmpty() ? QString() : QStringLiteral(" · ") + reply.message));
    // A sale queued for a new customer must carry the real ids from now on, even when
    // this push stops before it: the store learns them with the customer's removal.
    QCoro::Task<> removal = op.kind == u"customer"
        ? LocalStore::deleteOpRewriting(op.id, state->scope, SyncService::remapper(state->ids))
        : Data::confirmPushed(op, payload);
    const std::exception_ptr fault = (co_await caught(std::move(removal))).error;
    if (!fault) {
        SyncTrace::line(QStringLiteral("   حُذفت النسخة المحلية"));
        ++state->counts.sent;
        co_return Next::Go;
    }
    // Sent but still queued: it must not go out again, in this push or a later one.
    SyncTrace::line(QStringLiteral("   ✘ قَبِلها الخادم لكن تعذّر حذفها من الجهاز: ") + Crash::describe(fault)
        + QStringLiteral(" — توقف الترحيل"));
    // If this write fails too, the mark made before the save is a second barrier, since the next
    // push reads it before sending.
    co_await markUnknown(op);
    SyncService::_dataFault(fault, StackTrace::capture());
    ++state->counts.failed;
    state->counts.dataFault = true;
    co_return Next::Stop;
}

QCoro::Task<PushRun::Next> PushRun::refused(std::shared_ptr<State> state, PendingOp op)
{
    const Reply reply = state->reply;
    state->inFlight = false;
    const QString detail = !reply.exists
        ? QStringLiteral("ردّ فارغ (تعذّر فكّ JSON أو 302)")
        : QStringLiteral("ok=") + (reply.ok ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral(" id=")
            + QString::number(reply.id) + QStringLiteral(" رسالة=")
            + (reply.message.isEmpty() ? QStringLiteral("(بلا رسالة)") : reply.message);
    SyncTrace::line(QStringLiteral("   ✘ رفضٌ من الخادم: ") + detail);
    // An empty or unreadable 2xx may follow the save itself: a second send could make two.
    if (!reply.exists) {
        const Next after = co_await holdUnknown(state, op);
        co_return after;
    }
    const QString why =
        SafeText::clean(reply.message.isEmpty() ? L::t(QStringLiteral("svc.unexpected")) : reply.message);
    const Next after = co_await hold(state, op, why);
    co_return after;
}

// Stores the special mark in place of an error text and leaves the attempt count as it is;
// `attempt` recognises it through `outcomeUnknown()`. A store fault is reported and not thrown, so
// callers already handling a failure can carry on.
QCoro::Task<> PushRun::markUnknown(PendingOp op)
{
    const std::exception_ptr fault =
        (co_await caught(LocalStore::noteAttempt(op.id, op.attempts, PendingOp::outcomeUnknownMark))).error;
    if (fault)
        SyncService::_dataFault(fault, StackTrace::capture());
    else
        SyncTrace::line(QStringLiteral("   محجوزة حتى يقرر المستخدم: إعادة الإرسال أو الحذف"));
}

// Counts the operation as held, not failed, and lets the queue go on, because the doubt concerns
// this one operation.
QCoro::Task<PushRun::Next> PushRun::holdUnknown(std::shared_ptr<State> state, PendingOp op)
{
    co_await markUnknown(op);
    ++state->counts.held;
    co_return Next::Go;
}

// For failures with a known reason: unlike `holdUnknown` it raises the attempt count, keeps the
// text and counts the operation as failed.
QCoro::Task<PushRun::Next> PushRun::hold(std::shared_ptr<State> state, PendingOp op, QString lastError)
{
    // A failed write-back is ignored: the count still tells of it and the next push tries again.
    co_await caught(LocalStore::noteAttempt(op.id, op.attempts + 1, lastError));
    ++state->counts.failed;
    co_return Next::Go;
}

// The exception is first sorted into a `Kind` and acted on afterwards, because the actions await
// and a catch handler cannot.
QCoro::Task<PushRun::Next> PushRun::failure(std::shared_ptr<State> state, PendingOp op, std::exception_ptr error,
                                            bool inFlight)
{
    enum class Kind { Moved, Net, Lost, Unknown, Data, Other } kind = Kind::Other;
    bool requestSent = false;
    try {
        std::rethrow_exception(error);
    } catch (const _SessionMoved &) {
        kind = Kind::Moved;
    } catch (const NetFault &fault) {
        kind = Kind::Net;
        requestSent = fault.requestSent;
    } catch (const SessionLost &) {
        kind = Kind::Lost;
    } catch (const OutcomeUnknown &) {
        // With no save under way, for example while asking for a document number, there is no
        // outcome to be in doubt about, so it is handled as an ordinary error.
        kind = inFlight ? Kind::Unknown : Kind::Other;
    } catch (const SqliteError &) {
        kind = Kind::Data;
    } catch (...) {
        kind = Kind::Other;
    }

    switch (kind) {
    case Kind::Moved:
        SyncTrace::line(QStringLiteral("   ⏸ تغيّرت الجلسة أثناء الدفع — بقية الصندوق لصاحبها في دورة قادمة"));
        if (inFlight)
            co_await markUnknown(op);
        co_return Next::Stop;
    case Kind::Net:
        SyncTrace::line(QStringLiteral("   ⏸ انقطاع شبكة أثناء الإرسال: ") + Crash::describe(error));
        SyncTrace::line(QStringLiteral("   نتيجة هذه الحركة **مجهولة** (قد تكون وصلت الخادم) — تبقى معلّقة للدورة القادمة"));
        // A save that left is held as unknown, and one that never left loses its mark. When
        // nothing was in flight the fault came from an earlier request, such as the one for the
        // number, and the store needs no change.
        if (inFlight && requestSent) {
            co_await markUnknown(op);
            ++state->counts.held;
        } else if (inFlight) {
            // It never left: the mark goes and the operation waits as it was.
            co_await caught(LocalStore::clearSending(op.id));
        }
        SyncService::wentOffline();
        co_return Next::Stop;
    // A session lost while posting arrives with `inFlight` false, so the mark with the saved id
    // survives and the repeat goes to `finishSaved` instead of saving again.
    case Kind::Lost:
        // The server answered with its login page: it did not act on the request.
        if (inFlight)
            co_await caught(LocalStore::clearSending(op.id));
        if (!state->reloginUsed) {
            SyncTrace::line(QStringLiteral("   ⟳ سقطت الجلسة أثناء الإرسال — إعادة دخول صامتة ثم إعادة الحركة نفسها"));
            const bool back = co_await SyncService::silentRelogin();
            // The scope is compared again because the session may have changed hands during the
            // re-login; repeating the operation is allowed only under the scope that queued it.
            if (back && state->ours()) {
                state->reloginUsed = true;
                co_return Next::Again;
            }
        }
        SyncTrace::line(QStringLiteral("   ⏸ سقطت الجلسة أثناء الإرسال — بقية الصندوق للدورة القادمة"));
        co_return Next::Stop;
    case Kind::Unknown: {
        SyncTrace::line(QStringLiteral("   ✘ ردّ الخادم بصفحة والجلسة قائمة — ربما نفّذها: نتيجتها مجهولة"));
        const Next after = co_await holdUnknown(state, op);
        co_return after;
    }
    case Kind::Data: {
        const Next after = co_await dataStop(state, op, error, inFlight);
        co_return after;
    }
    case Kind::Other:
        break;
    }
    // The remaining errors concern this operation alone: it is logged and held, and the push goes
    // on to the next one.
    const QString text = Crash::describe(error);
    SyncTrace::line(QStringLiteral("   ✘ استثناء: ") + text);
    NetLogEntry entry(QStringLiteral("push/") + op.kind + QStringLiteral("/") + QString::number(op.tp), 0, true, text);
    entry.at = Clock::now();
    NetLog::add(std::move(entry));
    const Next after = co_await hold(state, op, text);
    co_return after;
}

QCoro::Task<PushRun::Next> PushRun::dataStop(std::shared_ptr<State> state, PendingOp op, std::exception_ptr error,
                                             bool inFlight)
{
    SyncTrace::line(QStringLiteral("   ✘ خلل في قاعدة بيانات الجهاز: ") + Crash::describe(error) + QStringLiteral(" — توقف الترحيل"));
    // The save may already have been carried out, so the unknown mark is tried even though the
    // store has just failed; `markUnknown` reports a second fault without raising it.
    if (inFlight)
        co_await markUnknown(op);
    SyncService::_dataFault(error, StackTrace::capture());
    ++state->counts.failed;
    state->counts.dataFault = true;
    co_return Next::Stop;
}
