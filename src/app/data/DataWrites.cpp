/*
 * Carries out the user's writes: each is sent to the server when online, and put in the local
 * queue when offline or when no usable outcome came back. sendOnline reduces an attempt to an
 * answer and whether the request left; _save, addCustomer and srvAction decide from that whether
 * to return the answer or call _enqueue. A queued customer or visit action is then also applied to
 * the local caches, so the screens that read them show it before the push. An operation whose
 * request had left is marked as of unknown outcome.
 */
#include "data/Data.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/CustomersList.h"
#include "data/KnownIds.h"
#include "data/LocalStore.h"
#include "data/PendingOp.h"
#include "net/AddCustomerResponse.h"
#include "net/Api.h"
#include "net/Js.h"
#include "net/Json.h"
#include "net/NetFault.h"
#include "net/OkResponse.h"
#include "net/OutcomeUnknown.h"
#include "net/SaveResponse.h"
#include "net/SrvVisitInfo.h"
#include "session/AppSession.h"

#include <cmath>

// Stores the write as a pending operation under the current scope and returns a response that
// looks saved but is flagged as queued. Its id is the queue's id, from which addCustomer derives
// temporary ids.
QCoro::Task<SaveResponse> Data::_enqueue(QString kind, JsonObjectPtr payload, qint64 tp, qint64 prop, QString descr,
                                         double total, bool outcomeUnknown)
{
    _refuseOnlineOnly();
    PendingOp op;
    op.scope = AppSession::scope();
    op.kind = kind;
    op.tp = tp;
    op.prop = prop;
    // The payload is encoded here, so later changes to the object do not reach the queued
    // operation. A null payload is stored as an empty object.
    op.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload ? payload : JsonObject::create())));
    op.descr = descr;
    op.total = total;
    op.createdAt = Clock::now();
    if (outcomeUnknown)
        op.lastError = PendingOp::outcomeUnknownMark;
    op.id = co_await LocalStore::enqueue(op);
    // Told after the operation is stored, so a listener that reads the queue finds it there.
    if (pendingChanged)
        co_await pendingChanged();
    const QString message = outcomeUnknown ? op.errorText() : L::t(QStringLiteral("svc.queuedSave"));
    SaveResponse queued = SaveResponse::from(op.id, message, true, true);
    // Lets the caller tell an operation of unknown outcome from one that is merely waiting.
    queued.js.set(u"Held", outcomeUnknown);
    co_return queued;
}

// Reads a whole number from an integer, a real or text, and gives 0 for whatever does not fit. A
// real 12.9 is cut to 12 and the text " 15 " gives 15, but the text "12.9" gives 0 because it is
// not a whole number.
qint64 Data::payloadInt(const JsonValue &value)
{
    if (value.isInt())
        return value.integer();
    if (value.isReal()) {
        const double x = value.real();
        // Converting a double outside the range of qint64 is undefined behaviour, so the bound
        // sits a little below 2^63, about 9.22e18. NaN and infinity are caught first.
        return std::isfinite(x) && std::abs(x) < 9.0e18 ? qint64(x) : 0;
    }
    if (!value.isText())
        return 0;
    bool ok = false;
    const qint64 n = value.text().trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

// The counterpart of payloadInt for amounts: the text "2.5" gives 2.5, and unreadable text or
// another kind of value gives 0. A real is passed on unchecked, so NaN stays NaN.
double Data::_dbl(const JsonValue &value)
{
    if (value.isInt())
        return double(value.integer());
    if (value.isReal())
        return value.real();
    if (!value.isText())
        return 0;
    bool ok = false;
    const double x = value.text().trimmed().toDouble(&ok);
    return ok ? x : 0;
}

namespace {

// Lets the callers read a field without testing for a null payload first.
JsonValue _at(const JsonObjectPtr &payload, const char *key)
{
    return payload ? payload->value(QString::fromLatin1(key)) : JsonValue();
}

void _appendPart(const SrvVisitInfo &visit, const JsonObjectPtr &payload)
{
    const QString code = Js::textOf(_at(payload, "code"));
    const JsonValue chargeable = _at(payload, "chargeable");
    auto part = JsonObject::create();
    // The part has no server id yet. The 0 also keeps it out of reach of _removeParts, which
    // ignores ids that are not positive.
    part->insert(QStringLiteral("VpID"), 0);
    part->insert(QStringLiteral("Code"), code);
    part->insert(QStringLiteral("ItemName"), code);
    part->insert(QStringLiteral("Qty"), Data::_dbl(_at(payload, "qty")));
    part->insert(QStringLiteral("Price"), Data::_dbl(_at(payload, "price")));
    // Accepts a real boolean or exactly the text "true"; "True", "1" or a number count as not
    // chargeable.
    part->insert(QStringLiteral("Chargeable"),
                 (chargeable.isBool() && chargeable.boolean())
                     || (chargeable.isText() && chargeable.text() == QLatin1String("true")));
    visit.rawList(u"Parts")->push_back(JsonValue(part));
}

void _appendPhoto(const SrvVisitInfo &visit, const JsonObjectPtr &payload)
{
    const JsonValue name = _at(payload, "name");
    auto photo = JsonObject::create();
    photo->insert(QStringLiteral("AtID"), 0);
    photo->insert(QStringLiteral("FileName"), name.isNull() ? QStringLiteral("photo.jpg") : Js::textOf(name));
    photo->insert(QStringLiteral("Dt"), Fmt::dayTime(Clock::now()));
    visit.rawList(u"Photos")->push_back(JsonValue(photo));
}

void _removeParts(const SrvVisitInfo &visit, qint64 vp)
{
    // A missing or unreadable id arrives as 0, and parts added on the device carry VpID 0: without
    // this test such a removal would drop all of them.
    if (vp <= 0)
        return;
    const JsonListPtr parts = visit.rawList(u"Parts");
    std::erase_if(*parts, [vp](const JsonValue &part) { return part.isObject() && Js(part.object()).i(u"VpID") == vp; });
}

// The visit's status once the action is done, or none when the action leaves it.
std::optional<qint64> _statusAfter(qint64 action, qint64 result)
{
    if (action == 1)
        return 2;
    // Finishing with result 3 leads to status 6; any other result, also a missing one read as 0,
    // leads to 3.
    if (action == 6)
        return result == 3 ? 6 : 3;
    return std::nullopt;
}

// Applies one action to the cached visit in place. The numbers are those of _srvPath: 1 starts and
// 6 finishes, which change the status alone and so fall to the default branch below.
void _changeVisit(const SrvVisitInfo &visit, qint64 action, const JsonObjectPtr &payload)
{
    const qint64 result = Data::payloadInt(_at(payload, "result"));
    if (const auto status = _statusAfter(action, result))
        visit.visStatus(*status);
    switch (action) {
    case 2:
        // The payload carries the full list of steps, which replaces the old one; a value that is
        // not a list leaves the steps as they were.
        if (const JsonValue steps = _at(payload, "steps"); steps.isList())
            visit.js.set(u"Steps", steps);
        break;
    case 3:
        _appendPart(visit, payload);
        break;
    case 4:
        _appendPhoto(visit, payload);
        break;
    case 5:
        visit.markSigned();
        break;
    case 7:
        _removeParts(visit, Data::payloadInt(_at(payload, "vp")));
        break;
    default:
        break;
    }
}

}

// Brings two caches in line with a queued action: the visit's own entry and, if the status
// changes, its row in the visit list. Either may be absent and is then skipped, since nothing is
// created here.
QCoro::Task<> Data::_srvMutateCache(qint64 visitId, qint64 action, JsonObjectPtr payload)
{
    const qint64 result = payloadInt(_at(payload, "result"));
    try {
        const QString visitKey = k(QStringLiteral("srvvisit:") + QString::number(visitId));
        if (const JsonObjectPtr cached = co_await LocalStore::getMap(visitKey)) {
            if (const auto visit = Js(cached).oN(u"Visit")) {
                _changeVisit(SrvVisitInfo(*visit), action, payload);
                // The visit was changed through an object inside this map, so storing the whole
                // map saves the change.
                co_await LocalStore::set(visitKey, JsonValue(cached));
            }
        }
        // Steps, parts, photos and signatures do not show in the list, so those actions end here.
        const auto status = _statusAfter(action, result);
        if (!status)
            co_return;
        const QString listKey = k(QStringLiteral("srvvisits"));
        const JsonObjectPtr list = co_await LocalStore::getMap(listKey);
        if (!list)
            co_return;
        for (const Js &row : Js(list).list(u"Rows")) {
            if (row.i(u"VisID") != visitId)
                continue;
            row.set(u"Status", *status);
            row.set(u"StatusText", L::t(action == 1 ? QStringLiteral("srv.stStarted") : QStringLiteral("srv.stDone")));
            co_await LocalStore::set(listKey, JsonValue(list));
            break;
        }
    } catch (...) {
        // The action stays queued; a cache left partly unchanged is put right by the next fetch.
    }
}

// Adds the row to the cached customer list, starting a new list if there is none, and then to the
// sales directory.
QCoro::Task<> Data::_appendLocalCustomer(JsonObjectPtr row)
{
    const QString key = k(customersList());
    const JsonListPtr cached = co_await LocalStore::getList(key);
    // The append goes to a copy, so a holder of the list that was read does not see it grow.
    auto list = cached ? std::make_shared<JsonList>(*cached) : JsonList::create();
    // Keeps a reference for the directory, because row is moved from in the next step.
    const JsonObjectPtr party = row;
    list->push_back(JsonValue(std::move(row)));
    co_await LocalStore::setChunked(key, list);
    co_await _appendToSalesDirectory(party);
}

// The sale's customer picker reads the sales directory: a customer made on the
// device joins it too, so it can be sold to before it reaches the server.
QCoro::Task<> Data::_appendToSalesDirectory(JsonObjectPtr party)
{
    const QString key = k(custPickList(22));
    const JsonListPtr cached = co_await LocalStore::getList(key);
    // Unlike the customer list, a missing directory is not started here: a list with this one
    // customer would pass for the full directory.
    if (!cached)
        co_return;
    // The directory uses other field names than the customer row: No becomes Code, ArName becomes
    // Name and Mobile becomes Phone. A new customer starts with a balance of 0.
    const Js from(party);
    auto entry = JsonObject::create();
    entry->insert(QStringLiteral("Aid"), from.i(u"Aid"));
    entry->insert(QStringLiteral("Mid"), from.i(u"Mid"));
    entry->insert(QStringLiteral("Code"), from.s(u"No"));
    entry->insert(QStringLiteral("Name"), from.s(u"ArName"));
    entry->insert(QStringLiteral("Phone"), from.s(u"Mobile"));
    entry->insert(QStringLiteral("AccBalance"), 0.0);
    auto list = std::make_shared<JsonList>(*cached);
    list->push_back(JsonValue(std::move(entry)));
    co_await LocalStore::setChunked(key, list);
}

namespace {

// Built outside the coroutines, whose braced lists of pairs this compiler mishandles.
JsonObjectPtr _localCustomerRow(qint64 mid, qint64 aid, const QString &name, const QString &mobile,
                                const QString &taxNum, const QString &address, const QString &city)
{
    // The star stands where the customer number will be, as the server has not given one. The one
    // name entered fills both name fields.
    return Js::build({
                         {"Mid", mid},
                         {"Aid", aid},
                         {"No", "*"},
                         {"ArName", name},
                         {"EnName", name},
                         {"Phone", ""},
                         {"Mobile", mobile},
                         {"TaxNum", taxNum},
                         {"Address", address},
                         {"City", city},
                     })
        .map();
}

// Shaped like a server answer with Ok set, so a caller can go on with the temporary ids; Queued
// tells the two apart.
AddCustomerResponse _queuedCustomer(qint64 mid, qint64 aid, const QString &name, const QString &message)
{
    return AddCustomerResponse(Js::build({
        {"Ok", true},
        {"Mid", mid},
        {"Aid", aid},
        {"No", "*"},
        {"Name", name},
        {"Queued", true},
        {"Message", message},
    }));
}

OkResponse _queuedAction(const QString &message) { return OkResponse(Js::build({{"Ok", true}, {"Message", message}})); }

}

// Clears what identifies the loaded catalogue and flags it as stale, but leaves the loaded items
// themselves in place.
void Data::_markCatalogStale()
{
    _catalogHotKey.reset();
    _catalogHotStamp.clear();
    _catalogStale = true;
}

namespace {

// An answer that does not say what became of a write the server received: nothing usable,
// or an acceptance without the id of what was saved.
bool unclear(const std::optional<SaveResponse> &answer) { return !answer || (answer->ok() && answer->id() <= 0); }

// A write sent online: the server's answer, or none and whether the request left (the
// server may then have done it). A server out of reach puts the session offline.
template <typename T>
struct Sent {
    // Kept apart from the answer because the server can reply with nothing usable: then this is
    // true while the answer is empty.
    bool answered = false;
    std::optional<T> answer;
    bool requestSent = false;
};

// Makes one attempt and turns both kinds of network failure into flags, so callers need no
// handlers of their own. Other exceptions pass through to the caller.
template <typename T>
QCoro::Task<Sent<T>> sendOnline(Data::Fetch<T> send)
{
    Sent<T> sent;
    bool unreachable = false;
    try {
        sent.answer = co_await send();
        sent.answered = true;
    } catch (const NetFault &fault) {
        // A refused connection leaves requestSent false, so the write can be queued as plainly
        // unsent; a break after sending leaves it true.
        unreachable = true;
        sent.requestSent = fault.requestSent;
    } catch (const OutcomeUnknown &) {
        // The server was reached here, so the session stays online although the result is not
        // known.
        sent.requestSent = true;
    }
    if (unreachable)
        Data::markOffline();
    const Sent<T> kept = sent;
    co_return kept;
}

}

// The common path of the document writes. A clear answer, also a refusal with ok false, is
// returned and nothing is queued. An acceptance with id 0, an empty answer or a break after
// sending is queued as of unknown outcome; a request that did not leave, or an offline session, is
// queued as plain.
QCoro::Task<std::optional<SaveResponse>> Data::_save(QString kind, JsonObjectPtr payload, qint64 tp, qint64 prop,
                                                     QString descr, double total, Fetch<SaveResponse> send,
                                                     bool changesStock)
{
    bool requestSent = false;
    if (!AppSession::offline()) {
        const Sent<SaveResponse> sent = co_await sendOnline(std::move(send));
        // Done as soon as the server may have acted, even if the answer is a refusal: an extra
        // catalogue load costs less than showing old stock.
        if (changesStock && (sent.answered || sent.requestSent))
            _markCatalogStale();
        if (sent.answered && !unclear(sent.answer))
            co_return sent.answer;
        // Held as the push holds it: a second press could make a second document.
        requestSent = sent.answered || sent.requestSent;
    }
    co_return co_await _enqueue(kind, payload, tp, prop, descr, total, requestSent);
}

// The lambda holds its own reference to the payload, because it runs inside the _save coroutine
// after this function's parameters are gone.
QCoro::Task<std::optional<SaveResponse>> Data::saveInvoice(JsonObjectPtr payload, qint64 tp, qint64 prop,
                                                           QString descr, double total)
{
    return _save(QStringLiteral("invoice"), payload, tp, prop, descr, total,
                 [payload] { return Api::saveInvoice(payload); }, true);
}

// A transfer is saved as an invoice of type 31, so it shares the kind and the server call of
// saveInvoice.
QCoro::Task<std::optional<SaveResponse>> Data::saveTransfer(JsonObjectPtr payload, qint64 prop, QString descr,
                                                            double total)
{
    return _save(QStringLiteral("invoice"), payload, 31, prop, descr, total,
                 [payload] { return Api::saveInvoice(payload); }, true);
}

// Taking a payment moves no goods, so the catalogue is not marked stale.
QCoro::Task<std::optional<SaveResponse>> Data::saveTakePay(JsonObjectPtr payload, qint64 tp, qint64 prop,
                                                           QString descr, double total)
{
    return _save(QStringLiteral("takepay"), payload, tp, prop, descr, total,
                 [payload] { return Api::saveTakePay(payload); }, false);
}

// Type and prop are 0 here and in saveVisit, as these kinds have neither.
QCoro::Task<std::optional<SaveResponse>> Data::saveStockCount(JsonObjectPtr payload, QString descr, double total)
{
    return _save(QStringLiteral("stockcount"), payload, 0, 0, descr, total,
                 [payload] { return Api::saveStockCount(payload); }, false);
}

QCoro::Task<std::optional<SaveResponse>> Data::saveVisit(JsonObjectPtr payload, QString descr)
{
    return _save(QStringLiteral("visit"), payload, 0, 0, descr, 0, [payload] { return Api::visitSave(payload); },
                 false);
}

QCoro::Task<AddCustomerResponse> Data::addCustomer(QString name, QString mobile, QString taxNum, QString address,
                                                   QString city)
{
    // Once the request has left, the server may have made the customer even
    // though nothing usable came back: a plain second one would be a duplicate.
    bool outcomeUnknown = false;
    if (!AppSession::offline()) {
        // Copies the strings, since the same values are needed again below if the customer has to
        // be queued.
        const Fetch<AddCustomerResponse> post = [=] {
            return Api::addCustomer(name, QString(), mobile, taxNum, address, city, QString());
        };
        const Sent<AddCustomerResponse> sent = co_await sendOnline(post);
        const std::optional<AddCustomerResponse> &answer = sent.answer;
        // Made without an id, or under the id of a customer the device knows: neither can be trusted.
        bool trusted = answer && (!answer->ok() || answer->mid() > 0);
        // Asked for acceptances only: a refusal is a clear answer and goes straight back to the
        // caller.
        if (trusted && answer->ok())
            trusted = !co_await KnownIds::customer(answer->mid(), answer->aid());
        if (trusted)
            co_return *answer;
        outcomeUnknown = sent.answered || sent.requestSent;
    }
    auto payload = JsonObject::create();
    payload->insert(QStringLiteral("name"), name);
    payload->insert(QStringLiteral("phone"), QString());
    payload->insert(QStringLiteral("mobile"), mobile);
    payload->insert(QStringLiteral("taxNum"), taxNum);
    payload->insert(QStringLiteral("address"), address);
    payload->insert(QStringLiteral("city"), city);
    payload->insert(QStringLiteral("note"), QString());
    const QString descr = L::t(QStringLiteral("cust.newTitle")) + QStringLiteral(": ") + name;
    const SaveResponse queued = co_await _enqueue(QStringLiteral("customer"), payload, 0, 0, descr, 0, outcomeUnknown);
    // Temporary ids are negative, so they cannot equal an id given by the server, which must be
    // above 0 to be accepted. Queue id 5 gives aid -1000005 and mid -2000005, and the queued
    // operation can be worked out from either.
    const qint64 aid = -queued.id() - 1000000;
    const qint64 mid = -queued.id() - 2000000;

    // After the enqueue, because the row needs the ids derived from it.
    co_await _appendLocalCustomer(_localCustomerRow(mid, aid, name, mobile, taxNum, address, city));
    const QString message = outcomeUnknown ? queued.message().value_or(QString()) : L::t(QStringLiteral("cust.newQueued"));
    co_return _queuedCustomer(mid, aid, name, message);
}

QString Data::_srvPath(qint64 action)
{
    static const char *const paths[] = {"Service/VisitStart",    "Service/VisitSteps", "Service/VisitAddPart",
                                        "Service/VisitAddPhoto", "Service/VisitSign",  "Service/VisitFinish",
                                        "Service/VisitDeletePart"};
    // Keeps the index inside the table: action 1 reads entry 0 and action 7 the last one.
    if (action < 1 || action > 7)
        throw ArgumentError(QStringLiteral("no service action %1").arg(action));
    return QString::fromLatin1(paths[action - 1]);
}

// Sends a visit action or queues it. The caches are changed only for a queued action; after an
// answer from the server they are left alone here.
QCoro::Task<std::optional<OkResponse>> Data::srvAction(qint64 visitId, qint64 action, JsonObjectPtr payload,
                                                       QString descr)
{
    // Looked up first, so an unknown action throws before anything is sent or queued.
    const QString path = _srvPath(action);
    bool requestSent = false;
    if (!AppSession::offline()) {
        const Fetch<OkResponse> post = [=] { return Api::srvPost(path, payload); };
        const Sent<OkResponse> sent = co_await sendOnline(post);
        // Any answer ends the action, even an empty one. _save is stricter, since it needs the id
        // of a saved document.
        if (sent.answered)
            co_return sent.answer;
        requestSent = sent.requestSent;
    }
    // The queue's general fields are reused: tp holds the action and prop the visit's id.
    const SaveResponse queued = co_await _enqueue(QStringLiteral("srv"), payload, action, visitId, descr, 0, requestSent);
    // Swallows its own failures, so a broken cache does not make a queued action look failed.
    co_await _srvMutateCache(visitId, action, payload);
    co_return _queuedAction(queued.message().value_or(QString()));
}
