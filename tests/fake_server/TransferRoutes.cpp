/*
 * Serves stock transfers between a company's stores for reading: one transfer with its lines, a
 * user's inbox, the users, and the settings of a transfer book. The handlers take their data from
 * the session's company and change nothing in it. In the inbox, userIdOf turns the signed-in user
 * into the id that filters the rows, userName turns ids back into names, and totalOf adds up the
 * lines. A transfer or book that cannot be found is answered with a refusal.
 */
#include "RouteKit.h"
#include "Routes.h"

namespace fake {

namespace {

using namespace kit;

// The session keeps a user name, so the id is looked up by it, case aside; 0 means no such user.
// It reads call.session unchecked and so belongs in routes registered with Access::Session.
qint64 userIdOf(Call &call)
{
    for (const auto &u : call.company().value("Users").toArray())
        if (u.toObject().value("UserName").toString().compare(QString::fromStdString(call.session->user),
                                                              Qt::CaseInsensitive) == 0)
            return u.toObject().value("Uid").toInteger();
    return 0;
}

// An unknown id gives an empty name rather than an error, so the inbox still lists the transfer.
QString userName(const QJsonObject &company, qint64 uid)
{
    for (const auto &u : company.value("Users").toArray())
        if (u.toObject().value("Uid").toInteger() == uid)
            return u.toObject().value("Name").toString();
    return {};
}

// quantKey picks which quantity of a line is priced, so one loop serves both the Quant and the
// QtyDelivery total. Lines of 2 at 3.5 and 1 at 4 add up to 11; a line without the key adds 0.
double totalOf(const QJsonArray &lines, const char *quantKey)
{
    double total = 0;
    for (const auto &l : lines)
        total += l.toObject().value(quantKey).toDouble() * l.toObject().value("Price").toDouble();
    return money(total);
}

Answer transferRead(Call &call)
{
    const auto t = find(call.company(), "Transfers", "Rid", num(call.request, "rid"));
    if (!t)
        return Answer::refusal("المناقلة غير موجودة");
    // AidCredit and AidNum follow from the stores: FromStore 1 gives 1401 and ToStore 2 gives
    // 1402. IsDelete is filled from the record's IsPost, and the fields with literal values are
    // the same for every transfer.
    const QJsonObject header{{"PropId", t->value("PropId")},    {"Num", t->value("Num")},
                             {"Date", t->value("Date")},        {"AidDebt", 1403},
                             {"AidCredit", 1400 + t->value("FromStore").toInteger()},
                             {"AidNum", 1400 + t->value("ToStore").toInteger()}, {"Wid", 3},
                             {"BranchId", 1},                   {"BranchId2", 1},
                             {"TUserId", t->value("TUserId")},  {"IsDelete", t->value("IsPost")},
                             {"FromStore", t->value("FromStore")}, {"ToStore", t->value("ToStore")},
                             {"Note", t->value("Note")},        {"WithEntry", 0},
                             {"Book", "A"},                     {"Cid", 1},
                             {"FUserId", t->value("FUserId")},  {"TUserId2", 0},
                             {"IsPending", t->value("IsPending")}, {"HowBill", 0},
                             {"OrderId", 0},                    {"InvId", 0},
                             {"Doc", ""},                       {"AgentName", ""},
                             {"Drem", ""},                      {"MyVersion", "3.1"},
                             {"XCenter", ""},                   {"MyNum", 0.0}};
    return ok({{"Header", header}, {"Lines", t->value("Lines")}});
}

// Box 0 holds what was sent to the user, box 1 what the user sent; any other box everything.
Answer transferInbox(Call &call)
{
    // A request without a box reads as 0 and so lists what was sent to the user.
    const qint64 box = num(call.request, "box"), uid = userIdOf(call);
    const QJsonObject &company = call.company();
    QJsonArray rows;
    for (const auto &e : company.value("Transfers").toArray()) {
        const QJsonObject t = e.toObject();
        if ((box == 0 && t.value("TUserId").toInteger() != uid) || (box == 1 && t.value("FUserId").toInteger() != uid))
            continue;
        const QJsonArray lines = t.value("Lines").toArray();
        rows.append(QJsonObject{{"Rid", t.value("Rid")},
                                {"Num", t.value("Num")},
                                {"Date", t.value("Date")},
                                {"FUser", userName(company, t.value("FUserId").toInteger())},
                                {"TUser", userName(company, t.value("TUserId").toInteger())},
                                {"MatCnt", lines.size()},
                                {"WidOut", t.value("FromStore")},
                                {"WidIn", t.value("ToStore")},
                                {"DState", t.value("DState")},
                                {"IsPost", t.value("IsPost")},
                                {"IsPending", t.value("IsPending")},
                                {"Total", totalOf(lines, "Quant")},
                                {"TotDelivery", totalOf(lines, "QtyDelivery")}});
    }
    return ok({{"Rows", rows}});
}

Answer transferUsers(Call &call)
{
    QJsonArray users;
    for (const auto &u : call.company().value("Users").toArray())
        users.append(QJsonObject{{"Id", u.toObject().value("Uid")}, {"Name", u.toObject().value("Name")}});
    return ok({{"Users", users}});
}

Answer transferBook(Call &call)
{
    const qint64 prop = num(call.request, "prop");
    // Prop alone is not enough: the book must also have Tp 31, the kind listed under Transfer in
    // the sign-in menu. The settings sent are the same for each such book; prop only decides
    // whether there is one.
    for (const auto &e : call.company().value("Books").toArray())
        if (e.toObject().value("Tp").toInt() == 31 && e.toObject().value("Prop").toInteger() == prop)
            return ok({{"Book", QJsonObject{{"Book", "A"}, {"Cid", 1}, {"Wid", 3}, {"WidF", 1}, {"WidT", 2},
                                            {"BrnF", 1}, {"BrnT", 1}, {"BranchId", 1}, {"AidDebt", 0},
                                            {"AidCredit", 1401}, {"AidRec", 1402}, {"ToUser", 2},
                                            {"Opt1", 0x4000}, {"Prz", 1}}}});
    return Answer::refusal("الدفتر غير موجود");
}

}

void installTransferRoutes(Server &server)
{
    server.route("Mobile/TransferRead", Access::Session, transferRead);
    server.route("Mobile/TransferInbox", Access::Session, transferInbox);
    server.route("Mobile/TransferUsers", Access::Session, transferUsers);
    server.route("Mobile/TransferBook", Access::Session, transferBook);
}

}
