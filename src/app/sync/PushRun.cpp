#include "sync/PushRun.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/Errors.h"
#include "core/L.h"
#include "core/SafeText.h"
#include "data/Data.h"
#include "data/LocalStore.h"
#include "net/Api.h"
#include "net/Json.h"
#include "net/NetFault.h"
#include "net/NetLog.h"
#include "net/SessionLost.h"
#include "session/AppSession.h"
#include "sync/AccGuard.h"
#include "sync/DocNote.h"
#include "sync/SyncTrace.h"
#include "sync/payload_rules.h"

namespace {

void say(const QString &text) { SyncTrace::line(text); }

QString num(qint64 n) { return QString::number(n); }

// The session ended or changed hands while the push waited.
class _SessionMoved : public std::runtime_error {
public:
    _SessionMoved() : std::runtime_error("the session changed during the push") {}
};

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

// Puts the temporary ids of the customers sent so far right in a queued payload.
LocalStore::PayloadRewrite rewriterOf(SyncService::IdMap ids)
{
    return [ids](const QString &json) -> std::optional<QString> {
        try {
            const JsonValue value = Json::parse(json.toUtf8());
            if (!value.isObject() || !SyncService::remapTempIds(*value.object(), ids).changed)
                return std::nullopt;
            return QString::fromUtf8(Json::encode(value));
        } catch (const JsonFormatError &) {
            return std::nullopt; // the push itself reports a broken payload when it gets there
        }
    };
}

}

struct PushRun::State {
    QString scope;
    PushCounts counts;
    SyncService::IdMap ids;
    bool reloginUsed = false;
    // The current operation's own save is under way: a fault now may come after the server acted.
    bool inFlight = false;
    PendingOp current;

    bool ours() const { return AppSession::hasSession() && AppSession::scope() == scope; }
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
        say(QStringLiteral("تعذّرت قراءة صندوق الصادر: ") + Crash::describe(error));
        SyncService::_dataFault(error, StackTrace::capture());
        // An unreadable queue is not an empty one: the cycle answers the fault.
        throw;
    }
    say(QStringLiteral("الصندوق يحوي ") + num(ops.size()) + QStringLiteral(" حركة للنطاق ") + state->scope);
    for (qsizetype i = 0; i < ops.size();) {
        if (!state->ours()) {
            say(QStringLiteral("   ⏸ تغيّرت الجلسة — بقية الصندوق لصاحبها في دورة قادمة"));
            break;
        }
        const Next next = co_await one(state, ops[i]);
        if (next == Next::Stop)
            break;
        if (next == Next::Go)
            ++i;
    }
    co_return state->counts;
}

QCoro::Task<PushRun::Next> PushRun::one(std::shared_ptr<State> state, PendingOp listed)
{
    say(QStringLiteral("↦ ") + SyncTrace::describe(listed)
        + (listed.attempts >= 1 ? QStringLiteral("  [محاولة سابقة: ") + num(listed.attempts) + QStringLiteral("]")
                                : QString()));
    state->inFlight = false;
    state->current = listed;
    std::exception_ptr error;
    Next next = Next::Go;
    try {
        next = co_await attempt(state, listed);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return next;
    co_return co_await failure(state, state->current, error, state->inFlight);
}

QCoro::Task<PushRun::Next> PushRun::attempt(std::shared_ptr<State> state, PendingOp listed)
{
    // The page of pending operations may have changed or removed it since the list was read.
    const std::optional<PendingOp> stored = co_await LocalStore::pendingOp(listed.id);
    state->check();
    if (!stored) {
        say(QStringLiteral("   لم تعد الحركة في الصندوق — تخطٍّ"));
        co_return Next::Go;
    }
    PendingOp op = *stored;
    state->current = op;
    if (op.outcomeUnknown()) {
        say(QStringLiteral("   محجوزة: نتيجة إرسالها السابق مجهولة — تنتظر قرار المستخدم (إعادة الإرسال أو الحذف)"));
        ++state->counts.failed;
        co_return Next::Go;
    }
    const JsonValue decoded = Json::parse(op.payloadJson.toUtf8());
    if (decoded.isNull()) {
        say(QStringLiteral("   حمولة تالفة (فكّها أعاد فارغاً) — حُذفت الحركة"));
        co_await LocalStore::deleteOp(op.id);
        co_return Next::Go;
    }
    if (!decoded.isObject())
        throw JsonFormatError(QStringLiteral("the payload is not a JSON object"), 0);
    const JsonObjectPtr payload = decoded.object();

    if (op.kind != u"customer") {
        const SyncService::Remapped remap = SyncService::remapTempIds(*payload, state->ids);
        if (remap.changed) {
            op.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload)));
            try {
                co_await LocalStore::setPayload(op.id, op.payloadJson);
            } catch (...) {
                // The ids are replaced in memory; the store gets them at the next push.
            }
            state->check();
            say(QStringLiteral("   استُبدل معرّف عميل مؤقت بالمعرّف الحقيقي"));
        }
        if (!remap.allResolved) {
            say(QStringLiteral("   محجوزة: بطاقة العميل الجديد لم تُرحّل بعد"));
            co_return co_await hold(state, op, L::t(QStringLiteral("svc.custPending")));
        }
    }
    if (const qint64 same = AccGuard::offender(*payload); same > 0) {
        say(QStringLiteral("   محجوزة: حساب المدين هو نفسه حساب الدائن (#") + num(same) + QStringLiteral(")"));
        co_return co_await hold(state, op, AccGuard::message(QStringLiteral("acc.sameSave"), same));
    }

    // Held while it is sent and confirmed; given back on every way out of here.
    const BalanceGuard lock = co_await Data::balanceAcquire();
    state->check();
    const Reply reply = co_await send(state, op, payload);
    if (reply.exists && reply.ok && reply.id > 0)
        co_return co_await accepted(state, op, payload, reply);
    co_return co_await refused(state, op, reply);
}

QCoro::Task<PushRun::Reply> PushRun::send(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload)
{
    const auto saveReply = [](const std::optional<SaveResponse> &r) {
        return r ? Reply{true, r->ok(), r->id(), r->message().value_or(QString())} : Reply{};
    };
    const auto numbered = [&](const QString &key, const QString &number) {
        payload->insert(key, number);
        DocNote::withNumber(*payload, number);
        say(QStringLiteral("   رقم المستند من الخادم: ") + number);
    };

    if (op.kind == u"customer") {
        const auto text = [&](const char *key) { return Api::dotNetText(payload->value(QString::fromLatin1(key))); };
        state->inFlight = true;
        const std::optional<AddCustomerResponse> r = co_await Api::addCustomer(
            text("name"), text("phone"), text("mobile"), text("taxNum"), text("address"), text("city"), text("note"));
        state->inFlight = false;
        if (!r)
            co_return Reply{};
        const qint64 mid = r->ok() ? r->mid() : 0;
        if (r->ok() && mid > 0) {
            if (r->aid() > 0)
                state->ids.insert(-op.id - 1000000, r->aid());
            state->ids.insert(-op.id - 2000000, mid);
        }
        co_return Reply{true, r->ok(), mid, r->message().value_or(QString())};
    }
    if (op.kind == u"visit") {
        state->inFlight = true;
        co_return saveReply(co_await Api::visitSave(payload));
    }
    if (op.kind == u"srv") {
        const QString path = srvPath(op.tp);
        state->inFlight = true;
        const std::optional<OkResponse> r = co_await Api::srvPost(path, payload);
        co_return r ? Reply{true, r->ok(), r->ok() ? op.prop : 0, r->message().value_or(QString())} : Reply{};
    }
    if (op.kind == u"stockcount") {
        state->inFlight = true;
        co_return saveReply(co_await Api::saveStockCount(payload));
    }
    if (op.kind == u"takepay") {
        const QString number = co_await Api::maxNumTakePay(op.prop, op.tp);
        state->check();
        numbered(QStringLiteral("GetPnum"), number);
        state->inFlight = true;
        const std::optional<SaveResponse> r = co_await Api::saveTakePay(payload);
        state->inFlight = false;
        if (r && r->ok() && r->id() > 0 && state->ours()) {
            const JsonValue date = payload->value(u"GetPDate");
            try {
                co_await Api::postTakePay(r->id(), op.tp, date.isNull() ? QString() : Api::dotNetText(date));
            } catch (...) {
                // Posting is the server's follow-up; the voucher itself is saved.
            }
        }
        co_return saveReply(r);
    }
    if (payload_rules::payloadInt(payload->value(u"GetIID")) > 0) {
        say(QStringLiteral("   تعديل مستند قائم (GetIID>0) — يحتفظ برقمه"));
    } else {
        const QString number = co_await Api::maxNumInvoice(op.tp, op.prop);
        state->check();
        numbered(QStringLiteral("GetINum"), number);
    }
    state->inFlight = true;
    co_return saveReply(co_await Api::saveInvoice(payload));
}

QCoro::Task<PushRun::Next> PushRun::accepted(std::shared_ptr<State> state, PendingOp op, JsonObjectPtr payload,
                                             Reply reply)
{
    state->inFlight = false;
    say(QStringLiteral("   ✔ قَبِلها الخادم — المعرّف ") + num(reply.id)
        + (reply.message.isEmpty() ? QString() : QStringLiteral(" · ") + reply.message));
    ++state->counts.sent;
    std::exception_ptr fault;
    try {
        // A sale queued for a new customer must carry the real ids from now on, even when
        // this push stops before it: the store learns them with the customer's removal.
        if (op.kind == u"customer")
            co_await LocalStore::deleteOpRewriting(op.id, state->scope, rewriterOf(state->ids));
        else
            co_await Data::confirmPushed(op, payload);
    } catch (...) {
        fault = std::current_exception();
    }
    if (!fault) {
        say(QStringLiteral("   حُذفت النسخة المحلية"));
        co_return Next::Go;
    }
    // Sent but still queued: it must not go out again, in this push or a later one.
    say(QStringLiteral("   ✘ قَبِلها الخادم لكن تعذّر حذفها من الجهاز: ") + Crash::describe(fault)
        + QStringLiteral(" — توقف الترحيل"));
    co_await markUnknown(op);
    SyncService::_dataFault(fault, StackTrace::capture());
    co_return Next::Stop;
}

QCoro::Task<PushRun::Next> PushRun::refused(std::shared_ptr<State> state, PendingOp op, Reply reply)
{
    state->inFlight = false;
    const QString detail = !reply.exists
        ? QStringLiteral("ردّ فارغ (تعذّر فكّ JSON أو 302)")
        : QStringLiteral("ok=") + (reply.ok ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral(" id=")
            + num(reply.id) + QStringLiteral(" رسالة=")
            + (reply.message.isEmpty() ? QStringLiteral("(بلا رسالة)") : reply.message);
    say(QStringLiteral("   ✘ رفضٌ من الخادم: ") + detail);
    // An empty answer to a new customer may follow its creation: a second send could make two.
    if (op.kind == u"customer" && !reply.exists) {
        co_await markUnknown(op);
        ++state->counts.failed;
        co_return Next::Go;
    }
    co_return co_await hold(
        state, op, SafeText::clean(reply.message.isEmpty() ? L::t(QStringLiteral("svc.unexpected")) : reply.message));
}

QCoro::Task<> PushRun::markUnknown(PendingOp op)
{
    try {
        co_await LocalStore::noteAttempt(op.id, op.attempts, PendingOp::outcomeUnknownMark);
        say(QStringLiteral("   محجوزة حتى يقرر المستخدم: إعادة الإرسال أو الحذف"));
    } catch (...) {
        SyncService::_dataFault(std::current_exception(), StackTrace::capture());
    }
}

QCoro::Task<PushRun::Next> PushRun::hold(std::shared_ptr<State> state, PendingOp op, QString lastError)
{
    try {
        co_await LocalStore::noteAttempt(op.id, op.attempts + 1, lastError);
    } catch (...) {
        // The count still tells of it; the next push tries again.
    }
    ++state->counts.failed;
    co_return Next::Go;
}

QCoro::Task<PushRun::Next> PushRun::failure(std::shared_ptr<State> state, PendingOp op, std::exception_ptr error,
                                            bool inFlight)
{
    enum class Kind { Moved, Net, Lost, Other } kind = Kind::Other;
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
    } catch (...) {
        kind = Kind::Other;
    }

    switch (kind) {
    case Kind::Moved:
        say(QStringLiteral("   ⏸ تغيّرت الجلسة أثناء الدفع — بقية الصندوق لصاحبها في دورة قادمة"));
        co_return Next::Stop;
    case Kind::Net:
        say(QStringLiteral("   ⏸ انقطاع شبكة أثناء الإرسال: ") + Crash::describe(error));
        say(QStringLiteral("   نتيجة هذه الحركة **مجهولة** (قد تكون وصلت الخادم) — تبقى معلّقة للدورة القادمة"));
        if (inFlight && requestSent)
            co_await markUnknown(op);
        SyncService::wentOffline();
        co_return Next::Stop;
    case Kind::Lost:
        if (!state->reloginUsed) {
            say(QStringLiteral("   ⟳ سقطت الجلسة أثناء الإرسال — إعادة دخول صامتة ثم إعادة الحركة نفسها"));
            if (co_await SyncService::silentRelogin() && state->ours()) {
                state->reloginUsed = true;
                co_return Next::Again;
            }
        }
        say(QStringLiteral("   ⏸ سقطت الجلسة أثناء الإرسال — بقية الصندوق للدورة القادمة"));
        co_return Next::Stop;
    case Kind::Other:
        break;
    }
    const QString text = Crash::describe(error);
    say(QStringLiteral("   ✘ استثناء: ") + text);
    NetLogEntry entry(QStringLiteral("push/") + op.kind + QStringLiteral("/") + num(op.tp), 0, true, text);
    entry.at = Clock::now();
    NetLog::add(std::move(entry));
    co_return co_await hold(state, op, text);
}
