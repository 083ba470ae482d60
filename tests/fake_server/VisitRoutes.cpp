/*
 * Answers the visit requests of the fake server from two separate lists in the company's JSON. The
 * Service routes read and change ServiceVisits: each change goes through act, which finds the
 * visit, lets one small function edit it and stores it again. The Mobile routes add to and list
 * Visits, a list the Service routes don't touch. The handlers keep nothing between requests, so
 * whatever lasts is in the company object.
 */
#include "RouteKit.h"
#include "Routes.h"

#include <QDateTime>

namespace fake {

namespace {

using namespace kit;

// A status without a case of its own, such as the 0 read from a missing VisStatus, gets the
// default label, that of a scheduled visit.
QString statusText(int status)
{
    switch (status) {
    case 2: return QString::fromUtf8("قيد التنفيذ");
    case 3: return QString::fromUtf8("منجزة");
    case 5: return QString::fromUtf8("ملغاة");
    case 6: return QString::fromUtf8("محولة");
    default: return QString::fromUtf8("مجدولة");
    }
}

Answer visitData(Call &call)
{
    const auto visit = find(call.company(), "ServiceVisits", "VisID", call.request.json().value("id").toInteger());
    if (!visit)
        return Answer::refusal("الزيارة غير موجودة");
    const QJsonArray depts{QJsonObject{{"Value", "1"}, {"Text", QString::fromUtf8("قسم الصيانة")}},
                           QJsonObject{{"Value", "2"}, {"Text", QString::fromUtf8("قسم قطع الغيار")}}};
    return ok({{"Visit", *visit}, {"Depts", depts}, {"Message", QJsonValue()}});
}

Answer myVisits(Call &call)
{
    QJsonArray rows;
    // Rows aren't filtered by user or date, and a company without this list gives empty Rows.
    for (const auto &e : call.company().value("ServiceVisits").toArray()) {
        const QJsonObject v = e.toObject();
        const int status = v.value("VisStatus").toInt();
        rows.append(QJsonObject{{"VisID", v.value("VisID")},
                                {"VisNo", v.value("VisNo")},
                                {"CustName", v.value("CustName")},
                                {"SiteName", v.value("SiteName")},
                                {"DevName", v.value("DevName")},
                                {"PlanDate", v.value("PlanDate")},
                                {"Status", status},
                                {"StatusText", statusText(status)},
                                {"TypeText", QString::fromUtf8("صيانة دورية")},
                                {"PlanWindow", v.value("PlanFrom").toString() + "-" + v.value("PlanTo").toString()}});
    }
    return ok({{"Rows", rows}});
}

Answer techProfile(Call &call)
{
    const bool admin = call.session->user == "admin";
    return ok({{"IsTech", true}, {"IsDispatcher", admin}});
}

QString now() { return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm"); }

// One action on a visit: the change it makes to the visit the server keeps.
using Action = void (*)(QJsonObject &visit, const QJsonObject &body);

void start(QJsonObject &v, const QJsonObject &)
{
    v["VisStatus"] = 2;
    v["StartAt"] = now();
}
// The sent list replaces the stored one whole; a missing or non-array value stores an empty list.
void steps(QJsonObject &v, const QJsonObject &body) { v["Steps"] = body.value("steps").toArray(); }
void addPart(QJsonObject &v, const QJsonObject &body)
{
    QJsonArray parts = v.value("Parts").toArray();
    // Ids start at ten times VisID plus 5 and then go one past the highest in use: visit 12 gives
    // its first part 125, and with 125 and 130 stored the next is 131.
    qint64 next = v.value("VisID").toInteger() * 10 + 5;
    for (const auto &p : parts)
        next = std::max(next, p.toObject().value("VpID").toInteger() + 1);
    parts.append(QJsonObject{{"VpID", next}, {"Code", body.value("code")}, {"ItemName", body.value("code")},
                             {"Qty", body.value("qty")}, {"Price", body.value("price")},
                             {"Chargeable", body.value("chargeable")}});
    v["Parts"] = parts;
}
void addPhoto(QJsonObject &v, const QJsonObject &body)
{
    QJsonArray photos = v.value("Photos").toArray();
    // The count is read before the append, so the first photo gets AtID 1. Ids stay distinct
    // because no action here removes a photo.
    photos.append(QJsonObject{{"AtID", photos.size() + 1}, {"FileName", body.value("name").toString("photo.jpg")},
                              {"Dt", now()}});
    v["Photos"] = photos;
}
void sign(QJsonObject &v, const QJsonObject &) { v["HasSign"] = true; }
void finish(QJsonObject &v, const QJsonObject &body)
{
    // The sent result and the stored status are different codes: result 3 becomes status 6, and
    // any other value, or none, becomes status 3.
    v["VisStatus"] = body.value("result").toInt() == 3 ? 6 : 3;
    v["EndAt"] = now();
}
void deletePart(QJsonObject &v, const QJsonObject &body)
{
    QJsonArray kept;
    for (const auto &p : v.value("Parts").toArray())
        if (p.toObject().value("VpID").toInteger() != body.value("vp").toInteger())
            kept.append(p);
    v["Parts"] = kept;
}

Answer act(Call &call, Action action)
{
    const QJsonObject body = call.request.json();
    const qint64 id = body.value("id").toInteger();
    auto visit = find(call.company(), "ServiceVisits", "VisID", id);
    if (!visit)
        return Answer::refusal("الزيارة غير موجودة");
    // The action edits the visit first, then replace stores it under the id from the request. No
    // action changes VisID, so the visit can still be found by it.
    action(*visit, body);
    replace(call.company(), "ServiceVisits", "VisID", id, *visit);
    return ok({{"Message", QJsonValue()}});
}

Answer visitSave(Call &call)
{
    const Request &r = call.request;
    if (num(r, "aid") <= 0)
        return Answer::refusal("يجب اختيار العميل");
    QJsonObject &company = call.company();
    // Taken before the append, since the new row and the answer both carry it. Each save adds a
    // row; none updates an earlier one.
    const qint64 vid = nextId(company, "Visits", "Vid", 8001);
    append(company, "Visits",
           {{"Vid", vid}, {"Aid", num(r, "aid")}, {"Name", r.field("name")}, {"VDate", r.field("vdate")},
            {"State", num(r, "state")}, {"Location", r.field("location")}, {"Note", r.field("note")},
            {"User", QString::fromStdString(call.session->user)}});
    return ok({{"Id", vid}, {"Message", QString::fromUtf8("تم الحفظ")}});
}

Answer visitsList(Call &call)
{
    const QString from = call.request.field("from"), to = call.request.field("to");
    QJsonArray visits;
    for (const auto &e : call.company().value("Visits").toArray()) {
        const QJsonObject v = e.toObject();
        // Without the cut to ten characters, a visit with a time after its day would sort after
        // the bare day in "to" and drop out of the last day. Comparing as text needs
        // year-month-day dates. A visit without a date is left out once "from" is set, but passes
        // when only "to" is.
        const QString day = v.value("VDate").toString().left(10);
        if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
            continue;
        visits.append(QJsonObject{{"Vid", v.value("Vid")}, {"State", v.value("State")}, {"VDate", v.value("VDate")},
                                  {"Location", v.value("Location")}, {"Note", v.value("Note")},
                                  {"Name", v.value("Name")}});
    }
    return ok({{"Visits", visits}});
}

}

void installVisitRoutes(Server &server)
{
    server.route("Service/VisitData", Access::Session, visitData);
    server.route("Service/MyVisits", Access::Session, myVisits);
    server.route("Service/TechProfile", Access::Session, techProfile);
    const std::pair<const char *, Action> actions[] = {
        {"Service/VisitStart", start},      {"Service/VisitSteps", steps}, {"Service/VisitAddPart", addPart},
        {"Service/VisitAddPhoto", addPhoto}, {"Service/VisitSign", sign},   {"Service/VisitFinish", finish},
        {"Service/VisitDeletePart", deletePart},
    };
    // The lambda copies the function pointer, because the array is gone when this function returns
    // and the handler runs later.
    for (const auto &[path, action] : actions)
        server.route(path, Access::Session, [action](Call &call) { return act(call, action); });
    server.route("Mobile/VisitSave", Access::Session, visitSave);
    server.route("Mobile/VisitsList", Access::Session, visitsList);
}

}
