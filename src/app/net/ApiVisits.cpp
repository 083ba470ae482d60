/*
 * Carries the service visits and the mobile visits to the server. The Service calls post JSON,
 * while the Mobile ones post form fields, so a visit to be saved is first flattened to text by
 * dotNetText. Each function passes its pending post to an ApiReply helper and returns the
 * resulting task without awaiting it.
 */
#include "net/Api.h"

#include "net/ApiReply.h"
#include "net/OkResponse.h"
#include "net/SaveResponse.h"
#include "net/SrvProfileResp.h"
#include "net/SrvVisitDataResp.h"
#include "net/SrvVisitsResp.h"
#include "net/VisitRow.h"

QCoro::Task<std::optional<SrvVisitDataResp>> Api::srvVisitData(qint64 visitId)
{
    return ApiReply::viewOf<SrvVisitDataResp>(
        postJson(QStringLiteral("Service/VisitData"), Js::build({{"id", visitId}}).map()));
}

QCoro::Task<std::optional<SrvVisitsResp>> Api::srvMyVisits()
{
    return ApiReply::viewOf<SrvVisitsResp>(postJson(QStringLiteral("Service/MyVisits"), JsonObject::create()));
}

QCoro::Task<std::optional<SrvProfileResp>> Api::srvProfile()
{
    return ApiReply::viewOf<SrvProfileResp>(postJson(QStringLiteral("Service/TechProfile"), JsonObject::create()));
}

QCoro::Task<std::optional<OkResponse>> Api::srvPost(QString path, JsonObjectPtr payload)
{
    return ApiReply::viewOf<OkResponse>(postJson(std::move(path), std::move(payload)));
}

// A null payload still posts, with no fields. Otherwise each key becomes one field, nulls
// included: id 7, done true and note null go out as id=7, done=True and an empty note.
QCoro::Task<std::optional<SaveResponse>> Api::visitSave(JsonObjectPtr payload)
{
    FormFields fields;
    if (payload)
        for (const auto &[key, value] : *payload)
            fields.append({key, dotNetText(value)});
    return ApiReply::viewOf<SaveResponse>(postForm(QStringLiteral("Mobile/VisitSave"), fields));
}

QCoro::Task<QList<VisitRow>> Api::visitsList(QString from, QString to)
{
    const FormFields fields{{"from", from}, {"to", to}};
    return ApiReply::listOf<VisitRow>(postForm(QStringLiteral("Mobile/VisitsList"), fields), QStringLiteral("Visits"));
}

// Booleans are capitalised, unlike in JSON, and a nested object or list becomes JSON text inside
// its single field. The switch has no default, so a compiler can warn when a new kind is not
// handled.
QString Api::dotNetText(const JsonValue &value)
{
    switch (value.kind()) {
    case JsonValue::Kind::Null:
        return QString();
    case JsonValue::Kind::Bool:
        return value.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    case JsonValue::Kind::Int:
        return QString::number(value.integer());
    case JsonValue::Kind::Real:
        return invariant(value.real());
    case JsonValue::Kind::Text:
        return value.text();
    case JsonValue::Kind::Object:
    case JsonValue::Kind::List:
        return QString::fromUtf8(Json::encode(value));
    }
    return QString();
}
