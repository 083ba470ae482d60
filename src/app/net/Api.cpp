/*
 * Carries requests to the company server and recovers from dropped connections and lost sessions
 * on the way. postForm and postJson build a body for _sendJson, which sends it through _send
 * (retries and re-login), _once (address and delivery rule) and _exchange (one logged exchange),
 * then parses the reply. The server address comes from the preferences, where an older single
 * address is first turned into a mode and a local address. The transport, the last address used
 * and the running re-login are shared by all calls through function-local statics.
 */
#include "net/Api.h"

#include "core/CloudUrl.h"
#include "core/L.h"
#include "core/NextSignal.h"
#include "core/PrefStore.h"
#include "core/SafeText.h"
#include "net/ApiReply.h"
#include "net/HttpStatusError.h"
#include "net/IoTransport.h"
#include "net/NetFault.h"
#include "net/NetLog.h"
#include "net/NetState.h"
#include "net/OutcomeUnknown.h"
#include "net/PingResponse.h"
#include "net/RawResponse.h"
#include "net/ServerText.h"
#include "net/SessionLost.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {

const QString connModeKey = QStringLiteral("ConnMode");
const QString localUrlKey = QStringLiteral("LocalServerUrl");

// The connection keys live in the preferences store; a value of another kind counts as missing.
QString storedText(const QString &key, const QString &fallback = QString())
{
    const PrefValue *value = PrefStore::find(key);
    const QString *text = value ? std::get_if<QString>(value) : nullptr;
    return text ? *text : fallback;
}

// The set holds lower-case paths because lookups use _pathKey, which lowers the case and drops the
// query. A path listed here gets two retries, may be resent by the transport and skips the write
// check in _send, so only requests that change nothing belong in it.
const QSet<QString> &retryLower()
{
    static const QSet<QString> paths = [] {
        const char *list[] = {
            "Mobile/Ping", "Mobile/Stores", "Mobile/BookDefaults", "Mobile/PrintReports", "Mobile/Categories",
            "Mobile/Essentials", "Mobile/ItemCats", "Mobile/CatalogStamp", "Mobile/ItemImage",
            "Mobile/StockBalances", "Mobile/SerialDash", "Mobile/VisitsList", "Mobile/TransferBook",
            "Mobile/TransferUsers", "Mobile/TransferInbox", "Mobile/ItemPrices", "Mobile/RatePrices",
            "Documents/MatUnits", "Documents/PosCatalog", "Documents/AccountList", "Documents/ResetAccounts",
            "Documents/GetMaxNumInvoice", "Documents/GetMaxNumTakePay", "Documents/SourceInvoices",
            "Documents/ReturnRows", "Documents/GetInvTaxData", "Documents/EntryAccountList",
            "Documents/TakePayInvoiceList", "Documents/StockAccount", "Accounts/LedgerExpandAccount",
            "Accounts/LedgerRows", "Accounts/CustSuppList", "Home/DashboardData", "Home/DailyMoves",
            "Home/DailyIncomeData", "Items/SerialReportRun", "Service/TechProfile", "Service/MyVisits",
            "Service/VisitData",
        };
        QSet<QString> set;
        for (const char *p : list)
            set.insert(QString::fromLatin1(p).toLower());
        return set;
    }();
    return paths;
}

// A redirect or a login page in answer to these is never healed: the re-login itself uses
// the first, and the other two are asked before or after a session exists.
bool neverHealed(const QString &key)
{
    return key == QLatin1String("mobile/login") || key == QLatin1String("mobile/logout")
        || key == QLatin1String("mobile/stores");
}

// Reads that go once but change nothing: their odd answers are healed like those of the retried reads.
bool readOnce(const QString &key)
{
    return key == QLatin1String("mobile/unitcodes") || key == QLatin1String("documents/unitcodescan")
        || key == QLatin1String("mobile/transferread") || key == QLatin1String("reports/printquery");
}

QString withoutLeadingSlashes(QString path)
{
    qsizetype n = 0;
    while (n < path.size() && path[n] == '/')
        ++n;
    return path.mid(n);
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith('/'))
        text.chop(1);
    return text;
}

// A request that may change data on the server: a post that is no read.
bool isWrite(const QString &method, const QString &key)
{
    // A post on no list counts as a write, so a new path is handled with the stricter rule until
    // it is listed.
    return method == QLatin1String("POST") && !retryLower().contains(key) && !readOnce(key) && !neverHealed(key);
}

// The heartbeat, asked once and never healed: whether it plainly finds no session.
QCoro::Task<bool> sessionGone(std::chrono::milliseconds limit)
{
    const QString path = QStringLiteral("Mobile/Ping");
    RawResponse reply;
    try {
        // Goes through _once, not _send: a lost session must come back as an answer here and not
        // start a re-login.
        reply = co_await Api::_once(QStringLiteral("POST"), path, ApiReply::formType(), QByteArray(), limit);
    } catch (const NetFault &fault) {
        // The write itself went out before the server was lost from sight.
        throw NetFault(fault.message, fault.isTimeout, true);
    }
    if (Api::_isSessionLost(reply, true))
        co_return true;
    // A status such as 500 proves nothing about the session. The answer is then false, and _send
    // raises OutcomeUnknown instead of repeating the write.
    if (reply.status < 200 || reply.status > 299)
        co_return false;
    const std::optional<PingResponse> ping = JsView::wrapN<PingResponse>(Api::_parse(reply, path));
    // An unreadable body gives no ping and therefore false; only a reply that says so itself
    // counts as a session that is gone.
    co_return ping && (!ping->ok() || ping->evicted());
}

QCoro::Task<> timerPause(std::chrono::milliseconds ms) { co_await QCoro::sleepFor(ms); }

Api::Pause &retryPause()
{
    static Api::Pause pause = &timerPause;
    return pause;
}

// While this is unset, calls that name no limit use defaultTimeout.
std::optional<std::chrono::milliseconds> &defaultLimit()
{
    static std::optional<std::chrono::milliseconds> limit;
    return limit;
}

std::optional<QString> &cloudOverride()
{
    static std::optional<QString> url;
    return url;
}

bool &migrated()
{
    static bool done = false;
    return done;
}

// The base address of the previous request. It is unset at first, so the first request also resets
// the cookies.
std::optional<QString> &lastBase()
{
    static std::optional<QString> base;
    return base;
}

std::unique_ptr<IoTransport> &transportSlot()
{
    static std::unique_ptr<IoTransport> slot;
    return slot;
}

// One running re-login, shared by every call that found the session lost meanwhile.
class _Heal : public QObject {
    Q_OBJECT
public:
    // Set before ended() is emitted, so a call that arrives late reads the flag instead of waiting
    // for a signal that has already gone.
    bool done = false;
    bool outcome = false;
signals:
    void ended();
};

std::shared_ptr<_Heal> &runningHeal()
{
    static std::shared_ptr<_Heal> heal;
    return heal;
}

QCoro::Task<> runHeal(std::shared_ptr<_Heal> heal)
{
    bool outcome = false;
    try {
        outcome = co_await Api::reloginHook();
    } catch (...) {
        // A failing re-login is a failed one; its error never reaches the waiting calls.
        outcome = false;
    }
    // The slot is freed before the signal, so a later loss of the session starts a new re-login
    // instead of reading this old outcome. The comparison keeps a re-login that outlived
    // resetForTest from clearing a newer one.
    if (runningHeal() == heal)
        runningHeal().reset();
    heal->outcome = outcome;
    heal->done = true;
    emit heal->ended();
}

}

QString Api::cloudUrl() { return cloudOverride().value_or(CloudUrl::text()); }

// Turns the older single address into a mode, and does so only while no mode is stored. A missing
// older address falls back to the cloud address and so selects the cloud mode.
void Api::_ensureModeMigrated()
{
    if (migrated())
        return;
    migrated() = true;
    if (PrefStore::find(connModeKey))
        return;
    const QString value = withoutTrailingSlashes(storedText(QStringLiteral("ApiBaseUrl"), cloudUrl()).trimmed());
    PrefStore::write(QStringLiteral("ApiBaseUrlCloudMigrated"), true);
    // An empty address, one ending in either of these ports, or the cloud address in any letter
    // case selects the cloud mode. Another one, say "shop:8080", selects the local mode and is
    // stored with a scheme added by cleanUrl.
    if (value.isEmpty() || value.endsWith(QLatin1String(":56190")) || value.endsWith(QLatin1String(":56180"))
        || value.toLower() == cloudUrl().toLower()) {
        PrefStore::write(connModeKey, QStringLiteral("cloud"));
        return;
    }
    PrefStore::write(connModeKey, QStringLiteral("local"));
    PrefStore::write(localUrlKey, cleanUrl(value));
}

QString Api::baseUrl() { return isLocalMode() ? localUrl() : cloudUrl(); }

QString Api::mode()
{
    _ensureModeMigrated();
    return storedText(connModeKey, QStringLiteral("cloud"));
}

bool Api::isLocalMode() { return mode() == QLatin1String("local"); }

QString Api::localUrl() { return withoutTrailingSlashes(storedText(localUrlKey)); }

void Api::setLocalUrl(const QString &url)
{
    // Reading the address first also runs the migration, which could otherwise overwrite the new
    // local address later. In cloud mode baseUrl() stays the same, so no change is reported.
    const QString before = baseUrl();
    PrefStore::write(localUrlKey, cleanUrl(url));
    _tellIfAddressChanged(before);
}

void Api::setMode(const QString &m)
{
    // Must run before the mode is written: the migration gives up once a mode is stored, and an
    // older local address would then not be carried over.
    _ensureModeMigrated();
    const QString before = baseUrl();
    // Any text other than "local" is stored as "cloud".
    PrefStore::write(connModeKey, m == QLatin1String("local") ? QStringLiteral("local") : QStringLiteral("cloud"));
    _tellIfAddressChanged(before);
}

void Api::_tellIfAddressChanged(const QString &before)
{
    if (addressChanged && baseUrl() != before)
        addressChanged();
}

QString Api::cleanUrl(const QString &text)
{
    const QString t = withoutTrailingSlashes(text.trimmed());
    if (t.isEmpty())
        return t;
    if (t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return t;
    return "http://" + t;
}

IoTransport &Api::transport()
{
    if (!transportSlot())
        transportSlot() = std::make_unique<IoTransport>();
    return *transportSlot();
}

void Api::_prepare(const QString &base)
{
    // Cookies belong to one server, so a changed base address drops them, and with them the
    // session they carried.
    if (lastBase() != base) {
        transport().resetCookies();
        lastBase() = base;
    }
    // Set after the reset, which would otherwise remove it, and on each request, so a language
    // change reaches the server with the next one.
    transport().setCookie(QStringLiteral("ow-lang"), L::lang());
}

QUrl Api::_u(const QString &path)
{
    const QString base = baseUrl();
    _prepare(base);
    const QUrl url(base + "/" + withoutLeadingSlashes(path));
    SafeText::addHost(url.host());
    return url;
}

// Gives the form used for list lookups: "/Mobile/Ping?x=1" becomes "mobile/ping".
QString Api::_pathKey(const QString &path) { return withoutLeadingSlashes(path).section('?', 0, 0).toLower(); }

// Encodes keys and values as UTF-8 form text. A real plus sign becomes %2B before spaces are
// turned into plus signs, so the two stay distinct: the value "a b+c" is written "a+b%2Bc".
QString Api::_form(const FormFields &fields)
{
    QStringList parts;
    for (const auto &[key, value] : fields) {
        const auto encode = [](const QString &s) {
            return QString::fromLatin1(s.toUtf8().toPercentEncoding()).replace(QLatin1String("%20"), QLatin1String("+"));
        };
        parts << encode(key) + "=" + encode(value);
    }
    return parts.join('&');
}

QString Api::_trim(const QString &text) { return text.size() <= 300 ? text : text.left(300); }

// Judges by the shape of the reply: any 3xx status counts as lost, and where JSON was expected, so
// does a 2xx body whose first visible character is "<".
bool Api::_isSessionLost(const RawResponse &reply, bool json)
{
    if (reply.status >= 300 && reply.status <= 399)
        return true;
    if (!json || reply.status < 200 || reply.status > 299)
        return false;
    // Only the first visible character matters, so a short piece is decoded instead of a body that
    // may be very long.
    QString head = QString::fromUtf8(reply.body.left(64));
    // A byte-order mark is not white space to Qt; the login page of some servers starts with one.
    qsizetype i = 0;
    while (i < head.size() && (head[i].isSpace() || head[i] == QChar(0xFEFF)))
        ++i;
    return head.mid(i).startsWith('<');
}

QCoro::Task<RawResponse> Api::_once(QString method, QString path, std::optional<QString> contentType,
                                    std::optional<QByteArray> body, std::chrono::milliseconds timeout)
{
    // Only the safe reads may travel twice; a post of anything else could change data on the server.
    const auto delivery = !body || retryLower().contains(_pathKey(path)) ? IoTransport::Delivery::Resendable
                                                                          : IoTransport::Delivery::AtMostOnce;
    // This is a plain function that hands on the inner task. The address is fixed and the cookies
    // are prepared here, before _exchange begins.
    return _exchange(std::move(method), _u(path), std::move(contentType), std::move(body), timeout, delivery);
}

QCoro::Task<RawResponse> Api::_exchange(QString method, QUrl url, std::optional<QString> contentType,
                                        std::optional<QByteArray> body, std::chrono::milliseconds timeout,
                                        IoTransport::Delivery delivery)
{
    NetLogEntry entry(url.path());
    QElapsedTimer watch;
    watch.start();
    HeaderList headers;
    if (!buildNumber.isEmpty())
        headers.append({QStringLiteral("X-App-Build"), buildNumber});
    std::optional<NetFault> fault;
    RawResponse reply;
    try {
        reply = co_await transport().send(method, url, body, contentType, headers, timeout, delivery);
    } catch (const NetFault &f) {
        fault = f;
    }
    const qint64 elapsed = watch.elapsed();
    if (fault) {
        entry.ttfbMs = elapsed;
        entry.fail = true;
        entry.err = fault->message;
        NetLog::add(std::move(entry));
        NetState::set(false);
        throw *fault;
    }
    entry.status = reply.status;
    // A first-byte time below 1 ms counts as not measured, and the whole time is then logged as
    // first-byte time with a transfer of 0. With 120 ms elapsed and 80 ms to the first byte, the
    // transfer is 40 ms; the lower bound of 0 covers two measurements that disagree.
    entry.ttfbMs = reply.ttfbMs >= 1 ? reply.ttfbMs : elapsed;
    entry.xferMs = reply.ttfbMs >= 1 ? std::max<qint64>(elapsed - reply.ttfbMs, 0) : 0;
    entry.bytes = reply.body.size();
    NetLog::add(std::move(entry));
    // Any reply, even an error status, shows that the server was reached; only a NetFault reports
    // the opposite.
    NetState::set(true);
    co_return reply;
}

QCoro::Task<bool> Api::_heal()
{
    // This copy of the pointer keeps the object alive after runHeal has emptied the shared slot.
    std::shared_ptr<_Heal> heal = runningHeal();
    if (!heal) {
        heal = std::make_shared<_Heal>();
        runningHeal() = heal;
        // Not awaited: the task starts at once and runs on by itself. It may even finish before
        // this line returns, which is why done is checked before waiting for the signal.
        runHeal(heal);
    }
    if (!heal->done)
        co_await NextSignal(heal.get(), &_Heal::ended);
    co_return heal->outcome;
}

QCoro::Task<RawResponse> Api::_send(QString method, QString path, std::optional<QString> contentType,
                                    std::optional<QByteArray> body, std::optional<std::chrono::milliseconds> timeout,
                                    bool json)
{
    path = withoutLeadingSlashes(path);
    const QString key = _pathKey(path);
    // Two retries for the listed reads and none for other paths.
    const int allowance = retryLower().contains(key) ? 2 : 0;
    const std::chrono::milliseconds limit = timeout.value_or(defaultLimit().value_or(defaultTimeout));
    int failed = 0;
    bool relogged = false;
    for (;;) {
        // co_await is not allowed inside a catch block, so the fault is carried out of it and the
        // pause happens below.
        std::optional<NetFault> fault;
        RawResponse reply;
        try {
            reply = co_await _once(method, path, contentType, body, limit);
        } catch (const NetFault &f) {
            fault = f;
        }
        if (fault) {
            // A time-out ends the call at once, even for a read with retries left.
            if (fault->isTimeout || failed >= allowance)
                throw *fault;
            // failed is raised only after the pause, so the waits are 300 + 600 * 0 = 300 ms and
            // 300 + 600 * 1 = 900 ms.
            co_await retryPause()(std::chrono::milliseconds(300 + 600 * failed));
            ++failed;
            continue;
        }
        // Other replies, 404 and 500 included, go back to the caller as they are; this loop deals
        // only with faults and lost sessions.
        if (!_isSessionLost(reply, json))
            co_return reply;
        // The server may have done the write and then answered oddly: only a session that is
        // plainly gone lets it go a second time.
        if (isWrite(method, key) && !co_await sessionGone(limit))
            throw OutcomeUnknown();
        // One re-login per call: if the session looks lost again after a successful one, the call
        // fails instead of looping for ever.
        if (relogged || neverHealed(key) || !reloginHook)
            throw SessionLost();
        if (!co_await _heal())
            throw SessionLost();
        relogged = true;
        // The retries start afresh after a re-login, so a listed read can pass through _once up to
        // six times, three before it and three after.
        failed = 0;
    }
}

QCoro::Task<QString> Api::_getText(QString pathAndQuery)
{
    // The json flag stays false, so an HTML page is a valid answer here and only a redirect counts
    // as a lost session.
    const RawResponse reply = co_await _send(QStringLiteral("GET"), pathAndQuery, std::nullopt, std::nullopt);
    if (reply.status < 200 || reply.status > 299)
        throw HttpStatusError(reply.status, _trim(reply.text()));
    co_return reply.text();
}

// A status outside 200 to 299 throws before the body is looked at, while a body that is not JSON
// gives nothing instead of an exception.
std::optional<Js> Api::_parse(const RawResponse &reply, const QString &path)
{
    _checkStatus(reply);
    return _settled(reply, path, _decoded(reply.body));
}

// The body is parsed as it came, without a byte-order mark (as reading it as text drops one).
// Touches nothing but its own bytes, so it may run on a worker.
std::optional<Js> Api::_decoded(QByteArray body)
{
    QByteArrayView bytes = body;
    // Skips the three bytes of the mark through a view, without copying the body.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    try {
        return Js::parse(bytes);
    } catch (const JsonFormatError &) {
    }
    return std::nullopt;
}

void Api::_checkStatus(const RawResponse &reply)
{
    if (reply.status < 200 || reply.status > 299)
        throw HttpStatusError(reply.status, _trim(reply.text()));
}

// Only a body that is not JSON is turned into text, to tell a blank one from a broken one.
std::optional<Js> Api::_settled(const RawResponse &reply, const QString &path, std::optional<Js> view)
{
    if (view) {
        ServerText::localize(*view);
        return view;
    }
    const QString text = reply.text();
    // A blank body is an accepted empty answer and leaves no trace; anything else is logged with
    // its first 300 characters.
    if (!text.trimmed().isEmpty())
        NetLog::add(NetLogEntry("bad-json/" + path, reply.status, true, _trim(text)));
    return std::nullopt;
}

// A long answer (a large catalogue's unit codes run to megabytes) is parsed on a worker, so
// the window keeps painting meanwhile; the parsed value is handed back whole.
QCoro::Task<std::optional<Js>> Api::_parseAside(RawResponse reply, QString path)
{
    if (reply.body.size() < parseAsideFrom)
        co_return _parse(reply, path);
    // Checked before the worker starts, so a large error page is not parsed for nothing.
    _checkStatus(reply);
    std::optional<Js> view = co_await QtConcurrent::run(&Api::_decoded, reply.body);
    // Back on the awaiting thread: only _decoded runs on the worker, while the log and the text
    // replacement stay here.
    co_return _settled(reply, path, std::move(view));
}

QCoro::Task<std::optional<Js>> Api::_sendJson(QString path, QString contentType, QByteArray body,
                                              std::optional<std::chrono::milliseconds> timeout)
{
    // The final true makes an HTML page in a 2xx reply count as a lost session.
    const RawResponse reply = co_await _send(QStringLiteral("POST"), path, contentType, body, timeout, true);
    std::optional<Js> view = co_await _parseAside(reply, path);
    co_return view;
}

QCoro::Task<std::optional<Js>> Api::postForm(QString path, FormFields fields,
                                             std::optional<std::chrono::milliseconds> timeout)
{
    return _sendJson(std::move(path), ApiReply::formType(),
                     _form(fields).toUtf8(), timeout);
}

QCoro::Task<std::optional<Js>> Api::postJson(QString path, JsonObjectPtr map,
                                             std::optional<std::chrono::milliseconds> timeout)
{
    // A null map is replaced by a new object, so the request still carries a JSON body.
    return _sendJson(std::move(path), QStringLiteral("application/json; charset=utf-8"),
                     Json::encode(JsonValue(map ? std::move(map) : JsonObject::create())), timeout);
}

// A null pause restores the timer.
void Api::setRetryPauseForTest(Pause pause) { retryPause() = pause ? pause : &timerPause; }

void Api::setDefaultTimeoutForTest(std::optional<std::chrono::milliseconds> limit) { defaultLimit() = limit; }

void Api::setCloudUrlForTest(std::optional<QString> url) { cloudOverride() = std::move(url); }

// Clears the shared state, so the next call builds a new transport and checks the migration again;
// stored preferences are not touched. Emptying the re-login slot does not stop one that is
// running, since it holds its own pointer.
void Api::resetForTest()
{
    transportSlot().reset();
    migrated() = false;
    lastBase().reset();
    runningHeal().reset();
    reloginHook = nullptr;
    addressChanged = nullptr;
    buildNumber.clear();
    retryPause() = &timerPause;
    defaultLimit().reset();
    cloudOverride().reset();
}

#include "Api.moc"
