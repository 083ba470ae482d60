/*
 * Drives the offline work of the app: it decides when the session counts as offline, pushes the
 * queued operations and refills the local cache. A link change, a sign-in or a caller starts
 * trySync, which pings the server, signs in again if needed, pushes, recounts and may start a
 * cache refresh. State is process-wide and static, so cycle_ and refreshing_ act as the guards
 * against overlapping runs, and changed() tells listeners to read that state again. Call init()
 * first, since it installs the hooks other classes use and the link listener.
 */
#include "sync/SyncService.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/L.h"
#include "core/NextSignal.h"
#include "data/Creds.h"
#include "data/DataRepair.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "data/SqliteError.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "net/Json.h"
#include "net/NetState.h"
#include "net/PingResponse.h"
#include "net/SessionLost.h"
#include "session/AppSession.h"
#include "sync/CacheRefresh.h"
#include "sync/PushRun.h"
#include "sync/QtConnectivity.h"
#include "sync/SyncTrace.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const QString autoSyncKey = QStringLiteral("OfflineAutoSync");

// Seeds the warning time far in the past, so the first warning is not held back by the waiting
// time.
QDateTime unixEpoch() { return QDateTime::fromMSecsSinceEpoch(0).toLocalTime(); }

QDateTime startOf2000() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime); }

// Built outside the coroutine: GCC 12 mishandles a braced temporary in co_return.
SyncOutcome outcomeOf(bool ok, const QString &message, bool dataFault = false)
{
    SyncOutcome outcome;
    outcome.ok = ok;
    outcome.message = message;
    outcome.dataFault = dataFault;
    return outcome;
}

}

QDateTime &SyncService::onlineOnlyAlertAt()
{
    static QDateTime at = unixEpoch();
    return at;
}

QDateTime &SyncService::faultSaid()
{
    static QDateTime at = startOf2000();
    return at;
}

void SyncService::wentOffline()
{
    if (AppSession::onlineOnly()) {
        const QDateTime now = Clock::now();
        // At most one warning per 20 s: secsTo drops the fraction, so a gap of 19.9 s gives 19 and
        // stays silent, while 20.0 s gives 20 and passes. The time is stored before the hook is
        // looked at, so the window also starts when no hook is installed.
        if (onlineOnlyAlertAt().secsTo(now) <= 19)
            return;
        onlineOnlyAlertAt() = now;
        if (!messageHook)
            return;
        try {
            messageHook(L::t("warn"), L::t("svc.onlineOnly"));
        } catch (...) {
            // The warning is a courtesy; its failure must not reach the caller.
        }
        // An online-only session is warned but not marked offline here, so listeners are not
        // pinged either.
        return;
    }
    if (AppSession::offline())
        return;
    // Listeners are pinged only on the change from online to offline; repeated failures end at the
    // check above.
    AppSession::setOffline(true);
    _notify();
}

QCoro::Task<> SyncService::refreshPending()
{
    try {
        pendingCount_ = co_await LocalStore::pendingCount(AppSession::scope());
    } catch (...) {
        // A failed read keeps the last known count instead of showing 0, and the ping below still
        // goes out.
        _dataFault(std::current_exception(), StackTrace::capture());
    }
    _notify();
}

QCoro::Task<bool> SyncService::hasRejected()
{
    try {
        const QList<PendingOp> ops = co_await LocalStore::pending(AppSession::scope());
        co_return std::any_of(ops.begin(), ops.end(), [](const PendingOp &op) { return op.rejected(); });
    } catch (...) {
        // A store that cannot be read answers "none rejected", so callers need no handling of
        // their own.
        co_return false;
    }
}

bool SyncService::autoEnabled() { return Settings::flag(autoSyncKey, false); }

void SyncService::setAutoEnabled(bool on) { Settings::put(autoSyncKey, on); }

Pinger &SyncService::changed()
{
    static Pinger notifier;
    return notifier;
}

// Stops a throwing listener here. trySync and refreshCache ping after they clear their flags, and
// outside any try block, so an exception from here would break their promise not to throw.
void SyncService::_notify()
{
    try {
        changed().ping();
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("SyncService.Notify"));
    }
}

void SyncService::_dataFault(std::exception_ptr error, const StackTrace &stack)
{
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. Only SqliteError goes
        // on to the report; any other error is dropped here, without a log entry.
        std::rethrow_exception(error);
    } catch (const SqliteError &) {
    } catch (...) {
        return;
    }
    const QDateTime now = Clock::now();
    // The limit is 5 minutes, shared by every caller: after a report at 10:00:00, a fault at
    // 10:04:59 is dropped and one at 10:05:00 is reported.
    if (faultSaid().msecsTo(now) < 300000)
        return;
    faultSaid() = now;
    Crash::report(error, QStringLiteral("Outbox"), stack.text());
}

std::unique_ptr<ConnectivitySource> SyncService::newConnectivitySource()
{
    if (connectivitySource)
        return connectivitySource();
    return std::make_unique<QtConnectivity>();
}

void SyncService::init()
{
    SyncTrace::autoEnabled = [] { return autoEnabled(); };
    SyncTrace::pendingCount = [] { return pendingCount(); };
    Api::reloginHook = &SyncService::silentRelogin;
    DataRepair::waitForSyncIdle = &SyncService::_whenIdle;
    try {
        // The former listener goes first, so a second init() does not leave two of them starting
        // cycles.
        netSub_.reset();
        std::unique_ptr<ConnectivitySource> source = newConnectivitySource();
        // The source is also the context object, so the connection ends with it. Connecting before
        // start() means a change signalled during the start is not missed.
        QObject::connect(source.get(), &ConnectivitySource::changed, source.get(), [](const QStringList &kinds) {
            Crash::run(_onConnectivity(kinds), QStringLiteral("SyncService.ConnectivityChanged"));
        });
        source->start();
        // Ownership moves over only after a successful start; if start() throws, the source is
        // destroyed and netSub_ stays empty.
        netSub_ = std::move(source);
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("SyncService.init"));
    }
}

// A fresh start of the database waits for the cycle and the cache refresh: both write to the store.
QCoro::Task<> SyncService::_whenIdle()
{
    // The state is tested again after each wait, because another cycle or refresh may have begun
    // before this coroutine resumed.
    while (syncing_ || refreshing_) {
        // The copy keeps the Completion alive, since trySync resets cycle_ before completing it.
        // With no cycle, only a refresh is running, and refreshCache pings after clearing
        // refreshing_, which wakes the other branch.
        const std::shared_ptr<Completion> cycle = cycle_;
        if (cycle)
            co_await Completion::wait(cycle);
        else
            co_await NextSignal(&changed(), &Pinger::pinged);
    }
}

// Takes the list by value because the coroutine can outlive the signal's argument. A present link
// says nothing about the server, so that case goes through trySync and its ping.
QCoro::Task<> SyncService::_onConnectivity(QStringList kinds)
{
    // An empty list and {"none"} both count as no link; {"none", "wifi"} counts as linked.
    const bool linked = std::any_of(kinds.begin(), kinds.end(), [](const QString &k) { return k != u"none"; });
    if (!linked) {
        NetState::set(false);
        wentOffline();
        co_return;
    }
    if (AppSession::hasSession())
        co_await trySync();
}

QCoro::Task<SyncOutcome> SyncService::trySync(bool refreshCache)
{
    if (!AppSession::hasSession()) {
        SyncTrace::line(QStringLiteral("ترحيل: لا جلسة — توقف"));
        co_return outcomeOf(false, L::t(QStringLiteral("svc.noSession")));
    }
    // A second caller is turned away, not queued: it gets ok = false and the busy text at once,
    // and its wish for a refresh is not remembered.
    if (cycle_) {
        SyncTrace::line(QStringLiteral("ترحيل: دورة أخرى تعمل الآن — تخطٍّ"));
        co_return outcomeOf(false, L::t(QStringLiteral("svc.syncBusy")));
    }
    // Both are set before anything is awaited: a second caller must already see them.
    const auto mark = std::make_shared<Completion>();
    cycle_ = mark;
    syncing_ = true;
    SyncOutcome outcome;
    try {
        _notify();
        SyncTrace::begin(QStringLiteral("دورة ترحيل") + (refreshCache ? QStringLiteral(" (زر تحميل/مزامنة)") : QString()));
        outcome = co_await _cycleSteps(refreshCache);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Crash::log(error, QStringLiteral("TrySync"), StackTrace::capture().text());
        // A thrown error becomes an ordinary outcome, and dataFault is set only for a database
        // error, so the clean-up below runs on both paths.
        outcome = outcomeOf(false, Crash::describe(error), SqliteError::is(error));
    }
    // The flags are cleared before complete() and the ping, so a coroutine woken by either, such
    // as _whenIdle, finds the cycle over. The comparison with mark keeps this run from clearing a
    // cycle_ that is no longer its own, as can happen after resetForTest.
    syncing_ = false;
    if (cycle_ == mark)
        cycle_.reset();
    mark->complete(true);
    _notify();
    co_return outcome;
}

// The order matters: the session is secured before the push, and the recount follows the push so
// that the trace and the message show what is still waiting.
QCoro::Task<SyncOutcome> SyncService::_cycleSteps(bool refreshCache)
{
    if (!co_await _ensureOnlineSession()) {
        SyncTrace::line(QStringLiteral("فشل تأمين جلسة حيّة (نبضة الخادم لم تردّ أو إعادة الدخول رُفضت) — الترحيل متوقف"));
        wentOffline();
        co_return outcomeOf(false, L::t(QStringLiteral("svc.unreach")));
    }
    SyncTrace::line(QStringLiteral("الجلسة حيّة — بدء دفع الصندوق"));
    // Read before the flag is cleared, because coming back online is itself a reason to refresh
    // the cache further down.
    const bool wasOffline = AppSession::offline();
    AppSession::setOffline(false);
    _notify();

    const PushCounts counts = co_await _pushPending();
    co_await refreshPending();
    SyncTrace::line(QStringLiteral("نتيجة الدورة: رُحّلت ") + QString::number(counts.sent) + QStringLiteral(" · فشلت ") + QString::number(counts.failed) +
        QStringLiteral(" · بقي معلّقاً ") + QString::number(pendingCount()) +
        (counts.held > 0 ? QStringLiteral(" · محجوزة ") + QString::number(counts.held) : QString()));

    // The refresh is not awaited, so the outcome does not wait for the download. An explicit
    // request ignores the automatic setting; otherwise the setting must be on and something must
    // have changed, either a return from offline or at least one operation sent.
    if (refreshCache)
        Crash::run(SyncService::refreshCache(true), QStringLiteral("RefreshCache(force)"));
    else if ((wasOffline || counts.sent > 0) && autoEnabled())
        Crash::run(SyncService::refreshCache(false), QStringLiteral("RefreshCache(auto)"));

    // The offline flag is read again because it may have changed while the push and the recount
    // were awaited.
    const bool clean = counts.failed == 0 && counts.held == 0 && !counts.dataFault;
    co_return outcomeOf(clean && !AppSession::offline(), cycleMessage(counts, pendingCount()), counts.dataFault);
}

// The first matching case wins, from the gravest down. With sent 3, failed 2, held 1 the held text
// is chosen and carries all three numbers; with 3, 0, 0 it is the sent text; with 0, 2, 0 the
// partial text shows 0 and 2. The waiting count appears only in the database fault text.
QString SyncService::cycleMessage(const PushCounts &counts, qint64 waiting)
{
    if (counts.dataFault)
        return L::f(QStringLiteral("svc.syncDataFault"), {counts.sent, waiting});
    if (counts.held > 0)
        return L::f(QStringLiteral("svc.syncHeld"), {counts.sent, counts.failed, counts.held});
    if (counts.sent == 0 && counts.failed == 0)
        return L::t(QStringLiteral("svc.syncOk"));
    if (counts.failed == 0)
        return L::f(QStringLiteral("svc.syncSent"), {counts.sent});
    return L::f(QStringLiteral("svc.syncPartial"), {counts.sent, counts.failed});
}

// Also installed as Api's re-login hook, so it can run outside a cycle. Every failure ends in
// false and a trace line, which lets callers treat it as a plain yes or no.
QCoro::Task<bool> SyncService::silentRelogin()
{
    try {
        const std::optional<SavedCred> cred = co_await Creds::load();
        if (!cred || !cred->isUsable()) {
            SyncTrace::line(QStringLiteral("إعادة الدخول: لا بيانات دخول محفوظة على الجهاز"));
            co_return false;
        }
        // Only the user of this session may come back by itself: anyone else (a support
        // user whose sign-in was not saved, a session already ended) goes to the login page.
        const QString scope = AppSession::scopeOf(cred->slug, cred->userName);
        if (!_sessionOf(scope)) {
            SyncTrace::line(QStringLiteral("إعادة الدخول: بيانات الدخول المحفوظة لا تخص الجلسة الحالية — لا إعادة دخول"));
            co_return false;
        }
        const std::optional<LoginResponse> answer =
            co_await Api::login(cred->slug, cred->userName, cred->password, cred->secretKey);
        if (!answer || !answer->ok()) {
            const QString message = answer ? answer->message().value_or(QString()) : QString();
            SyncTrace::line(QStringLiteral("إعادة الدخول رُفضت: ") + (message.isEmpty() ? QStringLiteral("ردّ فارغ") : message));
            co_return false;
        }
        // Checked a second time because the user may have signed out or switched while the login
        // was awaited; applying the answer then would overwrite the newer session.
        if (!_sessionOf(scope)) {
            SyncTrace::line(QStringLiteral("إعادة الدخول: تغيّرت الجلسة أثناء الدخول — أُهمل الرد"));
            co_return false;
        }
        // Passes the current offline flag through, so signing in again does not by itself change
        // the mode; _cycleSteps clears it afterwards.
        AppSession::signIn(*answer, cred->slug, cred->userName, AppSession::offline());
        try {
            co_await LocalStore::set(AppSession::snapshotKeyOf(scope), JsonValue(answer->toJson()));
        } catch (...) {
            // The server session is back either way; only the offline sign-in keeps the older answer.
            SyncTrace::line(QStringLiteral("إعادة الدخول: تعذّر حفظ لقطة الدخول: ") + Crash::describe(std::current_exception()));
        }
        SyncTrace::line(QStringLiteral("إعادة الدخول نجحت للنطاق ") + scope);
        co_return true;
    } catch (...) {
        SyncTrace::line(QStringLiteral("إعادة الدخول فشلت: ") + Crash::describe(std::current_exception()));
        co_return false;
    }
}

bool SyncService::_sessionOf(const QString &scope) { return AppSession::hasSession() && AppSession::scope() == scope; }

// Three results of the ping lead on: a live session answers true at once; an empty, refused or
// evicted answer and a SessionLost go on to silentRelogin; any other exception means the server
// was not reached, so no login is tried.
QCoro::Task<bool> SyncService::_ensureOnlineSession()
{
    // C++ forbids co_await inside a catch handler, so the handler only sets this flag and the
    // login is awaited after the try block.
    bool lost = false;
    try {
        const std::optional<PingResponse> ping = co_await Api::ping();
        if (ping && ping->ok() && !ping->evicted())
            co_return true;
        if (!ping)
            SyncTrace::line(QStringLiteral("النبضة: ردّ فارغ من الخادم"));
        else if (ping->ok())
            SyncTrace::line(QStringLiteral("النبضة: الجلسة مطرودة (دخول أحدث لنفس المستخدم)"));
        else
            SyncTrace::line(QStringLiteral("النبضة: لا جلسة على الخادم (ok=false) — إعادة دخول صامتة"));
    } catch (const SessionLost &) {
        lost = true;
    } catch (...) {
        SyncTrace::line(QStringLiteral("النبضة فشلت: ") + Crash::describe(std::current_exception()));
        co_return false;
    }
    if (lost)
        SyncTrace::line(QStringLiteral("النبضة: الجلسة سقطت على الخادم — إعادة دخول صامتة"));
    const bool back = co_await silentRelogin();
    co_return back;
}

void SyncService::afterOnlineLogin() { Crash::run(_afterOnlineLoginJob(), QStringLiteral("AfterOnlineLogin")); }

void SyncService::afterOfflineLogin() { Crash::run(_afterOfflineLoginJob(), QStringLiteral("AfterOfflineLogin")); }

// The push comes before the download. Each step handles its own errors, so a failure to list the
// scopes does not stop the push, nor does a failed push stop the refresh.
QCoro::Task<> SyncService::_afterOnlineLoginJob()
{
    const QString scope = AppSession::scope();
    SyncTrace::begin(QStringLiteral("دخول أونلاين — فحص صندوق الصادر"));
    SyncTrace::line(QStringLiteral("النطاق: ") + scope);
    co_await refreshPending();
    SyncTrace::line(QStringLiteral("حركات معلّقة لهذا النطاق: ") + QString::number(pendingCount()));
    try {
        // Only reports: operations queued under another scope stay in the store until someone
        // signs in to that scope. The comparison ignores case, so "Shop" and "shop" are one scope
        // here.
        for (const ScopeCount &other : co_await LocalStore::pendingScopes())
            if (other.scope.toLower() != scope.toLower())
                SyncTrace::line(QStringLiteral("⚠ ") + QString::number(other.cnt) + QStringLiteral(" حركة تحت نطاق آخر «") + other.scope +
                    QStringLiteral("» لن تُرحّل بهذا الدخول"));
    } catch (...) {
        SyncTrace::line(QStringLiteral("تعذّر مسح نطاقات الصندوق: ") + Crash::describe(std::current_exception()));
    }
    if (pendingCount() < 1)
        SyncTrace::line(QStringLiteral("لا حركات معلّقة — لا ترحيل"));
    else
        co_await trySync();

    // A non-empty value asks for a full download and outranks the automatic setting.
    const QString refill = Settings::str(DataRepair::refillKey);
    if (!refill.isEmpty()) {
        SyncTrace::line(QStringLiteral("تنزيل كامل للبيانات (") + refill + QStringLiteral(") — مرة واحدة"));
        co_await refreshCache(true);
    } else if (autoEnabled()) {
        co_await refreshCache(false);
    } else {
        SyncTrace::line(QStringLiteral("التحديث التلقائي موقوف — لا تحميل بيانات أوفلاين الآن"));
    }
}

// Runs the cycle even with nothing queued, since its ping is also the check that brings the
// session back online.
QCoro::Task<> SyncService::_afterOfflineLoginJob()
{
    SyncTrace::begin(QStringLiteral("دخول دون اتصال — فحص فوري للخادم وصندوق الصادر"));
    SyncTrace::line(QStringLiteral("النطاق: ") + AppSession::scope() + QStringLiteral(" · معلّق: ") + QString::number(pendingCount()));
    co_await trySync();
}

QCoro::Task<PushCounts> SyncService::_pushPending() { return PushRun::run(); }

namespace {

// Keys inside nested objects whose values may hold a customer's account or item id.
const QRegularExpression &idKeys()
{
    // Matches anywhere in the key and in any case: "customerId" matches through "cust", while
    // "note" does not. Built once, on first use.
    static const QRegularExpression pattern(QStringLiteral("acc|aid|mid|debt|credit|cust|client|account"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Walks one payload and replaces temporary ids in place, gathering the result in outcome. It holds
// the id map by reference, so the map must outlive the walk.
class _Remap {
public:
    explicit _Remap(const SyncService::IdMap &ids) : ids_(ids) {}

    void top(JsonObject &payload)
    {
        // At the top level each plain value is tested whatever its key; the key filter applies
        // only in nested().
        for (const QString &key : keysOf(payload)) {
            JsonValue *value = payload.find(key);
            if (value && (value->isList() || value->isObject()))
                nested(*value);
            else if (value)
                test(*value);
        }
    }

    SyncService::Remapped outcome;

private:
    // Copies the keys first, so the walks write to values without holding an iterator into the
    // object.
    static QStringList keysOf(const JsonObject &object)
    {
        QStringList keys;
        for (const auto &[key, value] : object)
            keys << key;
        return keys;
    }

    // The parameter is const, yet list() and object() lead to the contents themselves, so
    // replacements reach the caller's payload. Plain values standing directly in a list have no
    // key to judge by and are left alone.
    void nested(const JsonValue &value)
    {
        if (value.isList()) {
            for (const JsonValue &element : *value.list())
                if (element.isList() || element.isObject())
                    nested(element);
            return;
        }
        JsonObject &object = *value.object();
        for (const QString &key : keysOf(object)) {
            JsonValue *inner = object.find(key);
            if (!inner)
                continue;
            if (inner->isList() || inner->isObject())
                nested(*inner);
            else if (idKeys().match(key).hasMatch())
                test(*inner);
        }
    }

    void test(JsonValue &value)
    {
        const std::optional<qint64> id = SyncService::_asInt(value);
        // The border is inclusive: -900000 is looked up as a temporary id, -899999 is left as an
        // ordinary number.
        if (!id || *id > -900000)
            return;
        const auto real = ids_.constFind(*id);
        // An id without a real counterpart stays in the payload and clears allResolved; the walk
        // goes on, so other ids are still replaced.
        if (real == ids_.constEnd()) {
            outcome.allResolved = false;
            return;
        }
        // The replacement is a number even where the old id was text: "-900001" mapped to 57
        // becomes 57, without quotes.
        value = JsonValue(*real);
        outcome.changed = true;
    }

    const SyncService::IdMap &ids_;
};

}

// Changes the payload directly, and may do so even when allResolved comes back false.
SyncService::Remapped SyncService::remapTempIds(JsonObject &payload, const IdMap &ids)
{
    _Remap walk(ids);
    walk.top(payload);
    return walk.outcome;
}

std::function<std::optional<QString>(const QString &)> SyncService::remapper(IdMap ids)
{
    // Captures the map by value, because the returned function can be called long after remapper()
    // has ended.
    return [ids](const QString &json) -> std::optional<QString> {
        try {
            const JsonValue value = Json::parse(json.toUtf8());
            // Only changed is looked at: a payload with some ids still unresolved is returned with
            // the others replaced.
            if (!value.isObject() || !remapTempIds(*value.object(), ids).changed)
                return std::nullopt;
            return QString::fromUtf8(Json::encode(value));
        } catch (const JsonFormatError &) {
            return std::nullopt; // the push itself reports a broken payload when it gets there
        }
    };
}

std::optional<qint64> SyncService::_asInt(const JsonValue &value)
{
    if (value.isInt())
        return value.integer();
    if (value.isReal()) {
        const double real = value.real();
        // The bound stays below the qint64 limit of about 9.22e18, outside which the cast would be
        // undefined. So 12.0 gives 12, while 12.5, NaN and infinity give nothing.
        if (std::isfinite(real) && std::floor(real) == real && std::abs(real) < 9.0e18)
            return qint64(real);
        return std::nullopt;
    }
    if (value.isText()) {
        bool ok = false;
        // The whole trimmed text must be a number in range: " -900001 " gives -900001, but "12a"
        // and a value too large for qint64 give nothing.
        const qint64 whole = value.text().trimmed().toLongLong(&ok);
        if (ok)
            return whole;
    }
    return std::nullopt;
}

// Returns without a ping when offline, without a session or while another refresh runs. It does
// not test syncing_, because _cycleSteps starts it while the cycle is still marked as running.
QCoro::Task<> SyncService::refreshCache(bool force)
{
    if (AppSession::offline() || !AppSession::hasSession() || refreshing_)
        co_return;
    // Set before the first co_await, so a second caller arriving during the download is turned
    // away.
    refreshing_ = true;
    warmComplete_ = false;
    warmTotal_ = warmDone_ = stepsTotal_ = stepsDone_ = 0;
    warmStep_.clear();
    _notify();
    warmError_.clear();
    try {
        co_await CacheRefresh::run(force);
        // Stamped only when the run ends without an exception; after a thrown failure the old time
        // stays, and maybeRefreshCache finds a refresh due again on its next call.
        lastCacheRefreshUtc_ = Clock::utcNow();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        warmError_ = Crash::describe(error);
        Crash::log(error, QStringLiteral("RefreshCache"), StackTrace::capture().text());
    }
    // Cleared on both paths and before the ping, so listeners and _whenIdle see the refresh as
    // finished, with any error text already in place.
    refreshing_ = false;
    warmStep_.clear();
    _notify();
}

// The last refresh time starts at 1970, so the first call that passes the checks starts a refresh.
// A running cycle also holds it back, as the cycle may start one itself.
void SyncService::maybeRefreshCache()
{
    if (!autoEnabled() || AppSession::offline() || !AppSession::hasSession() || refreshing_ || syncing_)
        return;
    // The clock counts milliseconds: more than 3,599,999,999 microseconds is a full hour.
    if (lastCacheRefreshUtc_.msecsTo(Clock::utcNow()) < 3600000)
        return;
    Crash::run(refreshCache(false), QStringLiteral("RefreshCache(periodic)"));
}

int SyncService::warmPercent()
{
    if (warmTotal_ <= 0)
        return 0;
    // Done is capped at the total, so 5 of 4 shows 100 and not 125. Rounding is to the nearest
    // whole number: 1 of 3 gives 33 and 2 of 3 gives 67.
    const double share = double(std::min(warmDone_, warmTotal_)) * 100.0 / double(warmTotal_);
    return std::clamp(int(std::round(share)), 0, 100);
}

// A missing and an unreadable setting look the same to the caller: no value.
std::optional<QDateTime> SyncService::lastFullUtc()
{
    const QString text = Settings::str(lastFullKey).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

qint64 SyncService::lastFullSteps() { return Settings::integer(lastFullStepsKey, 0); }

void SyncService::resetForTest()
{
    pendingCount_ = 0;
    messageHook = nullptr;
    changed().disconnect();
    connectivitySource = nullptr;
    // Both limits go back to their distant start, so a warning or report in one test does not
    // silence the next.
    onlineOnlyAlertAt() = unixEpoch();
    faultSaid() = startOf2000();
    netSub_.reset();
    cycle_.reset();
    syncing_ = false;
    refreshing_ = false;
    warmTotal_ = warmDone_ = stepsTotal_ = stepsDone_ = 0;
    warmStep_.clear();
    warmError_.clear();
    warmComplete_ = false;
    lastCacheRefreshUtc_ = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}
