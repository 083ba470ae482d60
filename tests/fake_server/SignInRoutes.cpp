/*
 * Signs users in and out and serves what a client needs around that: a session check, the list of
 * stores and the lists that need a session. login finds the company, then the user, checks the
 * password and any secret key, and opens a session whose id and auth go back as two cookies.
 * Server::pick matches those cookies on later requests, which is how session-bound routes come to
 * have a session and a company. Failed checks come back as refusals, and the session is opened
 * only after the last of them.
 */
#include "Routes.h"
#include "Server.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

namespace fake {

namespace {

Answer reply(const QJsonObject &o) { return Answer::json(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString()); }

std::string cookieDate(const QDateTime &at)
{
    // The C locale keeps the day and month names English on any machine, and the time must be UTC
    // because the text ends in a literal GMT.
    return QLocale::c().toString(at.toUTC(), QStringLiteral("ddd, dd-MMM-yyyy hh:mm:ss 'GMT'")).toStdString();
}

std::optional<QJsonObject> findUser(const QJsonObject &company, const QString &name)
{
    for (const auto &u : company.value("Users").toArray())
        if (u.toObject().value("UserName").toString().compare(name, Qt::CaseInsensitive) == 0)
            return u.toObject();
    return std::nullopt;
}

QJsonObject menuOf(const QJsonObject &company)
{
    const std::pair<const char *, int> kinds[] = {{"Sale", 22}, {"SaleRet", 23}, {"Orders", 37},
                                                  {"Pay", 8},   {"Take", 7},     {"Transfer", 31}};
    QJsonObject menu;
    // Every kind gets its key, with an empty list when the company has no book of that Tp.
    for (const auto &[key, tp] : kinds) {
        QJsonArray list;
        for (const auto &b : company.value("Books").toArray())
            if (b.toObject().value("Tp").toInt() == tp)
                list.append(QJsonObject{{"Prop", b.toObject().value("Prop")}, {"Name", b.toObject().value("Name")}});
        menu[key] = list;
    }
    return menu;
}

QJsonObject loginReply(const QJsonObject &company, const QJsonObject &user)
{
    QJsonObject info;
    // Only these fields are copied, so Password and SecretKey of the user record stay behind.
    for (const char *k : {"Uid", "BranchId", "StockId", "DelegateId", "WorkMode", "Name", "Phone", "DelegatePhone",
                          "IsSupport", "IsAdmin"})
        info[k] = user.value(k);
    info["StoreName"] = company.value("Name");
    return {
        {"ok", true},
        {"Message", QJsonValue::Null},
        {"User", info},
        {"Perms", user.value("Perms")},
        {"Menu", menuOf(company)},
        {"Branches", company.value("Branches")},
        {"Year", QJsonObject{{"Start", company.value("YearStart")}}},
    };
}

Answer login(Call &call)
{
    const QJsonObject in = call.request.json();
    const QString slug = in.value("Server").toString().trimmed();
    const QString name = in.value("UserName").toString().trimmed();
    const QString password = in.value("Password").toString();
    if (slug.isEmpty() || name.isEmpty() || password.isEmpty())
        return Answer::refusal("بيانات ناقصة");
    const QJsonObject *company = call.server.companyOf(slug.toStdString());
    if (!company)
        return Answer::refusal("المشترك غير معروف");
    const auto user = findUser(*company, name);
    if (!user || user->value("Password").toString() != password)
        return Answer::refusal("اسم المستخدم أو كلمة المرور غير صحيحة");
    // The key is asked for only of users who have one; an empty SecretKey in the record skips this
    // check.
    const QString secret = user->value("SecretKey").toString();
    if (!secret.isEmpty() && secret != in.value("SecretKey").toString())
        return Answer::refusal("الرمز السري غير صحيح");

    // Slug and name come from the records, not from the input, so the session holds the stored
    // spelling whatever case was typed. Older sessions of the user are evicted here.
    const Session &session = call.server.openSession(company->value("Slug").toString().toStdString(),
                                                     user->value("UserName").toString().toStdString());
    return reply(loginReply(*company, *user))
        .withHeader("Set-Cookie", "ASP.NET_SessionId=" + session.id + "; path=/; HttpOnly; SameSite=Lax")
        .withHeader("Set-Cookie", ".ASPXAUTH=" + session.auth + "; expires="
                                      + cookieDate(QDateTime::currentDateTimeUtc().addDays(1)) + "; path=/; HttpOnly");
}

Answer logout(Call &call)
{
    // The session object is erased here, so call.session dangles afterwards and must not be read.
    call.server.closeSession(call.session->id);
    return reply({{"ok", true}, {"Message", QJsonValue::Null}})
        .withHeader("Set-Cookie", ".ASPXAUTH=; expires=Mon, 11-Oct-1999 00:00:00 GMT; path=/; HttpOnly");
}

// Registered as open so that an evicted caller reaches it, where the session check would redirect.
// Callers with neither a live nor an evicted session go to the login first, so a null session
// further down means an evicted one.
Answer ping(Call &call)
{
    if (!call.session && !call.evicted)
        return Answer::redirectToLogin(call.request.target);
    return reply({{"ok", true}, {"Evicted", call.session == nullptr}});
}

Answer stores(Call &call)
{
    QJsonArray list;
    for (const auto &c : call.server.companies())
        list.append(QJsonObject{{"Slug", c.toObject().value("Slug")}, {"Name", c.toObject().value("Name")}});
    return reply({{"Stores", list}});
}

Answer essentials(Call &call)
{
    const QJsonObject &c = call.company();
    return reply({{"ok", true},
                  {"Delegates", c.value("Delegates")},
                  {"Stocks", c.value("Stocks")},
                  {"Branches", c.value("Branches")},
                  {"Taxes", c.value("Taxes")}});
}

}

void installSignInRoutes(Server &server)
{
    server.route("Mobile/Login", Access::Open, login);
    server.route("Mobile/Logout", Access::Session, logout);
    server.route("Mobile/Ping", Access::Open, ping);
    server.route("Mobile/Stores", Access::Open, stores);
    server.route("Mobile/Essentials", Access::Session, essentials);
    server.route("Account/Login", Access::Open, [](Call &) { return Answer::loginPage(); });
}

}
