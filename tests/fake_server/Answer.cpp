/*
 * Builds the canned answers that tests script and routes return. Each factory starts from a
 * default Answer, which is a 200 with a JSON content type, and sets just the fields that differ.
 * The more special ones reuse the simpler ones: refusal and empty go through json, loginPage
 * through html, redirectToLogin through withStatus.
 */
#include "Answer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace fake {

Answer Answer::json(std::string body)
{
    Answer a;
    a.body = std::move(body);
    return a;
}

Answer Answer::refusal(const std::string &arabic)
{
    // A refusal keeps status 200, so a client learns of it from "ok" in the body and not from the
    // HTTP code.
    const QJsonObject o{{"ok", false}, {"Message", QString::fromStdString(arabic)}};
    return json(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
}

Answer Answer::empty() { return json({}); }

Answer Answer::withStatus(int code, std::string body)
{
    Answer a;
    a.status = code;
    a.contentType = "text/html; charset=utf-8";
    // An empty body is replaced by a small page showing the code, so 503 gives a heading "503".
    a.body = body.empty() ? "<html><body><h1>" + std::to_string(code) + "</h1></body></html>" : std::move(body);
    return a;
}

Answer Answer::html(std::string body)
{
    Answer a;
    a.contentType = "text/html; charset=utf-8";
    a.body = std::move(body);
    return a;
}

Answer Answer::loginPage(bool withBom)
{
    const std::string page = "\r\n<!DOCTYPE html>\r\n<html><head><title>تسجيل الدخول</title></head>"
                             "<body><form method=\"post\" action=\"/Account/Login\">"
                             "<input name=\"UserName\"><input name=\"Password\" type=\"password\"></form></body></html>";
    // The mark goes before the page's leading line break, so it forms the very first bytes of the
    // body.
    return html(withBom ? "\xEF\xBB\xBF" + page : page);
}

Answer Answer::redirectToLogin(const std::string &fromPath)
{
    Answer a = withStatus(302, "<html><head><title>Object moved</title></head><body><h2>Object moved to "
                           "<a href=\"/Account/Login\">here</a>.</h2></body></html>");
    // The slash is encoded too: "/" becomes ReturnUrl=%2F.
    const QByteArray back = QUrl::toPercentEncoding(QString::fromStdString(fromPath));
    a.headers.emplace_back("Location", "/Account/Login?ReturnUrl=" + back.toStdString());
    return a;
}

Answer Answer::resetBeforeHeaders()
{
    Answer a;
    a.reset = Reset::BeforeHeaders;
    return a;
}

Answer Answer::resetAfterHeaders()
{
    Answer a = json(R"({"ok":true,"Message":"this body never arrives whole"})");
    a.reset = Reset::AfterHeaders;
    return a;
}

Answer Answer::workDone(Answer shown)
{
    // shown was taken by value, so the caller's own answer keeps its flag.
    shown.afterWork = true;
    return shown;
}

Answer Answer::delayed(int ms)
{
    Answer a;
    // The body stays empty here because fromRoute has the route supply it.
    a.fromRoute = true;
    a.delayMs = ms;
    return a;
}

}
