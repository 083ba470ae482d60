#include "data/Data.h"

#include "core/Fmt.h"
#include "net/Json.h"
#include "net/SrvVisitInfo.h"

#include <cmath>

QCoro::Task<SaveResponse> Data::_enqueue(QString kind, JsonObjectPtr payload, qint64 tp, qint64 prop, QString descr,
                                         double total, bool outcomeUnknown)
{
    _refuseOnlineOnly();
    PendingOp op;
    op.scope = AppSession::scope();
    op.kind = kind;
    op.tp = tp;
    op.prop = prop;
    op.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload ? payload : JsonObject::create())));
    op.descr = descr;
    op.total = total;
    op.createdAt = Clock::now();
    if (outcomeUnknown)
        op.lastError = PendingOp::outcomeUnknownMark;
    op.id = co_await LocalStore::enqueue(op);
    co_await SyncService::refreshPending();
    const QString message = outcomeUnknown ? op.errorText() : L::t(QStringLiteral("svc.queuedSave"));
    co_return SaveResponse::from(op.id, message, true, true);
}

qint64 Data::payloadInt(const JsonValue &value)
{
    if (value.isInt())
        return value.integer();
    if (value.isReal()) {
        const double x = value.real();
        return std::isfinite(x) && std::abs(x) < 9.0e18 ? qint64(x) : 0;
    }
    if (!value.isText())
        return 0;
    bool ok = false;
    const qint64 n = value.text().trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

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

JsonValue _at(const JsonObjectPtr &payload, const char *key)
{
    return payload ? payload->value(QString::fromLatin1(key)) : JsonValue();
}

void _appendPart(const SrvVisitInfo &visit, const JsonObjectPtr &payload)
{
    const QString code = Js::textOf(_at(payload, "code"));
    const JsonValue chargeable = _at(payload, "chargeable");
    auto part = JsonObject::create();
    part->insert(QStringLiteral("VpID"), 0);
    part->insert(QStringLiteral("Code"), code);
    part->insert(QStringLiteral("ItemName"), code);
    part->insert(QStringLiteral("Qty"), Data::_dbl(_at(payload, "qty")));
    part->insert(QStringLiteral("Price"), Data::_dbl(_at(payload, "price")));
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
    if (action == 6)
        return result == 3 ? 6 : 3;
    return std::nullopt;
}

void _changeVisit(const SrvVisitInfo &visit, qint64 action, const JsonObjectPtr &payload)
{
    const qint64 result = Data::payloadInt(_at(payload, "result"));
    if (const auto status = _statusAfter(action, result))
        visit.visStatus(*status);
    switch (action) {
    case 2:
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

QCoro::Task<> Data::_srvMutateCache(qint64 visitId, qint64 action, JsonObjectPtr payload)
{
    const qint64 result = payloadInt(_at(payload, "result"));
    try {
        const QString visitKey = k(QStringLiteral("srvvisit:") + QString::number(visitId));
        if (const JsonObjectPtr cached = co_await LocalStore::getMap(visitKey)) {
            if (const auto visit = Js(cached).oN(u"Visit")) {
                _changeVisit(SrvVisitInfo(*visit), action, payload);
                co_await LocalStore::set(visitKey, JsonValue(cached));
            }
        }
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

QCoro::Task<> Data::_appendLocalCustomer(JsonObjectPtr row)
{
    const QString key = k(QStringLiteral("customers:1"));
    const JsonListPtr cached = co_await LocalStore::getList(key);
    auto list = cached ? std::make_shared<JsonList>(*cached) : JsonList::create();
    list->push_back(JsonValue(std::move(row)));
    co_await LocalStore::setChunked(key, list);
}
