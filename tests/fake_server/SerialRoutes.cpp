/*
 * Answers three requests about a company's serial numbers: a report of their stock moves, a
 * dashboard list, and the saving of an edited serial. Moves are not stored; movesOf builds them
 * from a serial's current fields each time the report runs, so an edit through serialSave shows up
 * in the next report. All three routes need a live session, since they work on the company that
 * the session belongs to.
 */
#include "RouteKit.h"
#include "Routes.h"

namespace fake {

namespace {

using namespace kit;

// Each serial came in by a purchase and some left by a sale or a transfer.
QJsonArray movesOf(const QJsonObject &serial)
{
    // Price has to be stored as text: toString() gives an empty string for a JSON number.
    const QString price = serial.value("Price").toString();
    QJsonArray moves{QJsonObject{{"Tp", 20}, {"Date", serial.value("BuyDate")}, {"INum", serial.value("BuyNum")},
                                 {"Price", QString::number(serial.value("Cost").toDouble(), 'f', 2)},
                                 {"ItemName", serial.value("Name")}, {"Serial", serial.value("Serial")},
                                 {"TypeTxt", QString::fromUtf8("فاتورة مشتريات")},
                                 {"FromStock", ""}, {"ToStock", QString::fromUtf8("المستودع الرئيسي")},
                                 {"QtyIn", 1.0}, {"QtyOut", 0.0}}};
    // A serial at location 2 gets a second row, moving it from the main store to a van; any other
    // location yields the purchase row alone.
    if (serial.value("Loc").toInt() == 2)
        moves.append(QJsonObject{{"Tp", 31}, {"Date", "2026-01-20"}, {"INum", "305"}, {"Price", price},
                                 {"ItemName", serial.value("Name")}, {"Serial", serial.value("Serial")},
                                 {"TypeTxt", QString::fromUtf8("مناقلة مخزنية")},
                                 {"FromStock", QString::fromUtf8("المستودع الرئيسي")},
                                 {"ToStock", QString::fromUtf8("سيارة التوزيع 1")}, {"QtyIn", 1.0}, {"QtyOut", 1.0}});
    return moves;
}

Answer serialReport(Call &call)
{
    const QJsonObject in = call.request.json();
    const QString wanted = in.value("Serial").toString().trimmed();
    const QString from = in.value("From").toString(), to = in.value("To").toString();
    const QJsonArray types = in.value("Types").toArray();
    QJsonArray rows;
    for (const auto &e : call.company().value("Serials").toArray()) {
        const QJsonObject serial = e.toObject();
        if (!wanted.isEmpty() && !serial.value("Serial").toString().contains(wanted, Qt::CaseInsensitive))
            continue;
        for (const auto &m : movesOf(serial)) {
            QJsonObject move = m.toObject();
            const QString day = move.value("Date").toString();
            // Dates are compared as text, which gives day order for year-first days such as
            // 2026-01-20: a From of 2026-01-21 drops that row. Types must hold numbers, as the
            // text "31" does not equal 31; an empty list lets every kind through.
            if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to)
                || (!types.isEmpty() && !types.contains(move.value("Tp"))))
                continue;
            move.remove("Tp");
            rows.append(move);
        }
    }
    return ok({{"Rows", rows}});
}

Answer serialDash(Call &call)
{
    const qint64 wid = num(call.request, "wid");
    QJsonArray rows;
    for (const auto &e : call.company().value("Serials").toArray()) {
        QJsonObject serial = e.toObject();
        // A wid of 0, or none at all, lists the serials of every location.
        if (wid > 0 && serial.value("Loc").toInteger() != wid)
            continue;
        serial.remove("BuyDate");
        rows.append(serial);
    }
    return ok({{"Rows", rows}});
}

// Just the exact lower-case text counts as set; "True" or "1" reads as false.
bool flag(const Request &request, const char *name) { return request.field(name) == "true"; }

Answer serialSave(Call &call)
{
    const Request &r = call.request;
    const qint64 id = num(r, "id");
    // find hands back a copy, so the edits below reach the company only through replace at the
    // end.
    auto serial = find(call.company(), "Serials", "Id", id);
    if (!serial)
        return Answer::refusal("الرقم التسلسلي غير موجود");
    (*serial)["Serial"] = r.field("serial");
    (*serial)["Loc"] = num(r, "loc");
    if (flag(r, "changeBlocked")) {
        (*serial)["IsBlocked"] = flag(r, "blocked") ? 1 : 0;
        (*serial)["Oid"] = flag(r, "blocked") ? num(r, "oid") : 0;
    }
    if (flag(r, "changeHide"))
        (*serial)["IsHide"] = flag(r, "hide") ? 1 : 0;
    if (flag(r, "changePrice")) {
        (*serial)["Cost"] = r.field("cost").toDouble();
        (*serial)["Price"] = r.field("price");
    }
    replace(call.company(), "Serials", "Id", id, *serial);
    return ok({{"Message", QJsonValue()}});
}

}

void installSerialRoutes(Server &server)
{
    server.route("Items/SerialReportRun", Access::Session, serialReport);
    server.route("Mobile/SerialDash", Access::Session, serialDash);
    server.route("Mobile/SerialSave", Access::Session, serialSave);
}

}
