/*
 * Checks the report and sharing calls of Api: design lists, printed pages, messages sent by
 * WhatsApp or Telegram, and files that a printed page loads. Some replies are JSON and some are
 * plain page text, and the tests pin down how each kind reacts to empty bodies, login pages, error
 * statuses and lost connections. Most run on the demo data or on a reply scripted just before the
 * call, and then read the requests or the NetLog to see what was really sent. The last test sets
 * the limits for serverResource, which goes to the company server and nowhere else.
 */
#include "core/L.h"
#include "net/Api.h"
#include "net/EndpointTest.h"
#include "net/LoginResponse.h"
#include "net/NetLog.h"
#include "net/PrintReportsInfo.h"
#include "net/WaSendResponse.h"

using namespace test_support;
using fake::Answer;

namespace {

class ApiReportsTest : public EndpointTest {};

}

TEST_F(ApiReportsTest, EachCallSendsItsRequestAsTheServerExpects)
{
    // Built once and used twice, for the call and for the expected body, so the test checks how
    // the payload is wrapped and not what it contains.
    const QString ledger = Api::ledgerPayload({12002}, "2026-01-01", "2026-01-31", false);
    // A GET has neither content type nor body, hence std::nullopt and the empty string. For
    // printQuery the expected text is percent-encoded and %20 is then turned into +, as forms
    // write a space. A percent sign in the payload itself would already be %25, so the replacement
    // cannot touch it. The invoice calls send an empty "to" that the caller does not pass.
    expectSent({
        {"printReports", [] { runTask(Api::printReports(22, 11)); }, "POST", "/Mobile/PrintReports", formType,
         "tp=22&prop=11"},
        {"queryReports", [] { runTask(Api::queryReports()); }, "GET", "/Reports/List?rtcode=LEDGER&tp=0&prop=0",
         std::nullopt, ""},
        {"printHtml",
         [this] {
             // The page is scripted right before the call, so the request can be checked without
             // relying on what the server holds for document 1502.
             server.script("Reports/Print", Answer::html("<p>1502</p>"));
             runTask(Api::printHtml(3, 1502, 22));
         },
         "GET",
         "/Reports/Print?rid=3&iid=1502&tp=22&direct=1", std::nullopt, ""},
        {"printQueryHtml", [ledger] { runTask(Api::printQueryHtml(20, ledger)); }, "POST", "/Reports/PrintQuery",
         formType, "rid=20&payload=" + QUrl::toPercentEncoding(ledger).replace("%20", "+").toStdString()},
        {"waSendText", [] { runTask(Api::waSendText("0551234567", QString::fromUtf8("مرحبا \"1\""))); }, "POST",
         "/Accounts/WaSendText", jsonType, R"({"to":"0551234567","text":"مرحبا \"1\""})"},
        {"waSendInvoice", [] { runTask(Api::waSendInvoice(5001, 22, 11)); }, "POST", "/Documents/WaSendInvoice",
         jsonType, R"({"iid":5001,"tp":22,"prop":11,"to":""})"},
        {"tgSendInvoice", [] { runTask(Api::tgSendInvoice(5001, 22, 11)); }, "POST", "/Documents/TgSendInvoice",
         jsonType, R"({"iid":5001,"tp":22,"prop":11,"to":""})"},
    });
}

TEST_F(ApiReportsTest, DesignsAndPagesOfTheDemoCompany)
{
    const auto designs = runTask(Api::printReports(22, 11));
    ASSERT_TRUE(designs);
    // Asserted and not just expected, because the checks below index into the list.
    ASSERT_EQ(designs->list().size(), 2);
    EXPECT_EQ(designs->adopted(), 1);
    EXPECT_EQ(designs->list()[1].paperSize(), "80MM");
    EXPECT_TRUE(designs->list()[0].layoutJson()->startsWith("{"));
    // Kept in a local so that begin() and end() belong to the same container.
    const auto scalars = designs->scalars();
    EXPECT_TRUE(std::any_of(scalars.begin(), scalars.end(), [](const auto &entry) {
        return entry.first == "CompanyName" && entry.second.contains(QString::fromUtf8("الواحة"));
    }));

    // Unlike printReports this returns the object itself and not an optional, so success has to be
    // read from its Ok field.
    const PrintReportsInfo ledger = runTask(Api::queryReports());
    EXPECT_TRUE(ledger.js.b(u"Ok"));
    ASSERT_EQ(ledger.list().size(), 2);
    EXPECT_EQ(ledger.list()[0].rid(), 20);
    EXPECT_TRUE(ledger.list()[0].isDefault());
    EXPECT_FALSE(ledger.list()[1].isDefault());

    const QString page = runTask(Api::printHtml(1, 5001, 22));
    EXPECT_TRUE(page.contains("1001")) << page.toStdString();
    const QString statement =
        runTask(Api::printQueryHtml(20, Api::ledgerPayload({12002}, "2026-01-01", "2026-01-31", false)));
    EXPECT_TRUE(statement.contains("2026-01-31"));
    EXPECT_TRUE(statement.contains("12002"));

    EXPECT_FALSE(runTask(Api::waSendText("0551234567", "hi"))->message()->isEmpty());
    // Only the presence of a reply is checked, not whether the server agreed to send.
    EXPECT_TRUE(runTask(Api::tgSendInvoice(5001, 22, 11)));
    // A refused hand-off is an answer with the server's words.
    runTask(L::setLang("ar"));
    // A blank number is enough for a refusal. The text is compared in Arabic, so the language is
    // set first.
    EXPECT_EQ(runTask(Api::waSendText(" ", "hi"))->message(), QString::fromUtf8("رقم الجوال غير صحيح"));
}

TEST_F(ApiReportsTest, TheLedgerDesignListIsBuiltAfresh)
{
    struct Case {
        const char *reply, *expected;
    };
    // The expected JSON shows the conversions: the text "4" becomes the number 4, 1 becomes true
    // and "0" false, a null name becomes empty text, an object becomes its own JSON as text, and a
    // missing RID becomes 0. An empty or unreadable reply still yields a complete object, with Ok
    // false and an empty List.
    const Case cases[] = {
        {R"({"List":[{"RID":"4","RName":"A4","IsDefault":1}]})",
         R"({"Ok":false,"List":[{"Rid":4,"Name":"A4","IsDefault":true}]})"},
        {R"({"ok":true,"List":[{"RID":5,"RName":null,"IsDefault":"0"},{"RID":6,"RName":{"a":1}},{"RName":7}]})",
         R"({"Ok":true,"List":[{"Rid":5,"Name":"","IsDefault":false},{"Rid":6,"Name":"{\"a\":1}","IsDefault":false},)"
         R"({"Rid":0,"Name":"7","IsDefault":false}]})"},
        {"", R"({"Ok":false,"List":[]})"},
        {R"({"ok":true})", R"({"Ok":true,"List":[]})"},
        {"this is not json", R"({"Ok":false,"List":[]})"},
    };
    for (const Case &c : cases) {
        server.script("Reports/List", Answer::json(c.reply));
        // Comparing the encoded bytes also fixes the order of the keys and shows that no others
        // were carried over from the reply.
        EXPECT_EQ(runTask(Api::queryReports()).js.encode(), QByteArray(c.expected)) << c.reply;
    }
    // This relies on the unreadable reply being the last case; a case added after it would change
    // the last log entry.
    EXPECT_EQ(NetLog::snapshot().last().path, "bad-json/Reports/List");
}

TEST_F(ApiReportsTest, PagesAreTextButTheDesignListIsJson)
{
    // True means that the call gave nothing back, whichever type it returns.
    const auto list = [] { return runTask(Api::queryReports()).list().isEmpty(); };
    const auto page = [] { return runTask(Api::printHtml(1, 5001, 22)).isEmpty(); };
    const auto query = [] { return runTask(Api::printQueryHtml(20, "{}")).isEmpty(); };
    const auto designs = [] { return !runTask(Api::printReports(22, 11)); };
    const auto send = [] { return !runTask(Api::waSendInvoice(5001, 22, 11)); };
    // The same login page has two meanings. Where JSON is due it shows that the session is lost,
    // but where a page is due it is just text, so the caller gets Something. An empty page is
    // Nothing and not an error. A lost send ends as Unknown, while a lost read ends as Lost.
    expectRules({
        {"Reports/List", list, Answer::loginPage(true), Outcome::Lost},
        {"Reports/List", list, serverError(), Outcome::Http},
        {"Reports/Print", page, Answer::loginPage(false), Outcome::Something},
        {"Reports/Print", page, Answer::html(""), Outcome::Nothing},
        {"Reports/Print", page, serverError(), Outcome::Http},
        {"Reports/Print", page, lost(), Outcome::Lost},
        {"Reports/PrintQuery", query, Answer::loginPage(false), Outcome::Something},
        {"Reports/PrintQuery", query, Answer::withStatus(404), Outcome::Http},
        {"Reports/PrintQuery", query, dropped(), Outcome::Fault},
        {"Mobile/PrintReports", designs, dropped(), Outcome::Fault},
        {"Documents/WaSendInvoice", send, lost(), Outcome::Unknown},
    });
    server.script("Reports/Print", Answer::withStatus(500, "boom"));
    try {
        runTask(Api::printHtml(3, 1502, 22));
        // Reached only when the call returns normally, which would mean that the status 500 was
        // taken for a page.
        ADD_FAILURE() << "no HttpStatusError";
    } catch (const HttpStatusError &e) {
        EXPECT_EQ(e.status, 500);
        // The text of the exception joins the status and the body of the reply.
        EXPECT_EQ(QString::fromUtf8(e.what()), "HTTP 500: boom");
    }
}

TEST_F(ApiReportsTest, ALostSessionOnAQueryReportIsHealedAndThePostRepeatedOnce)
{
    Api::reloginHook = []() -> QCoro::Task<bool> {
        const auto reply = co_await Api::login("demo", "admin", "1234", "");
        co_return reply && reply->ok();
    };
    // The session loss shows up as a redirect to the login page this time, not as a session
    // dropped on the server.
    server.script("Reports/PrintQuery", Answer::redirectToLogin());
    server.clearRequests();
    const QString page = runTask(Api::printQueryHtml(20, Api::ledgerPayload({12002}, "2026-01-01", "2026-01-31", true)));
    EXPECT_TRUE(page.contains("<html"));
    // The first post was redirected and the second brought the page, with one login between them.
    EXPECT_EQ(server.countOf("Reports/PrintQuery"), 2);
    EXPECT_EQ(server.countOf("Mobile/Login"), 1);
    const auto posts = server.requestsTo("Reports/PrintQuery");
    // The repeat has to carry the same form, so the body must outlive the first attempt.
    EXPECT_EQ(posts[0].body, posts[1].body);
}

TEST_F(ApiReportsTest, APrintedPagesResourceComesFromTheCompanyServerAloneWithTheSession)
{
    // Signed in first, because the check on the cookie below needs a session to exist.
    signIn();
    // The hex escape ends at the P, which is not a hex digit. A first byte of 0x89 is not valid
    // UTF-8, so the body must pass through as bytes and not as decoded text.
    Answer picture = Answer::withStatus(200, "\x89PNG-bytes");
    picture.contentType = "image/png";
    server.script("Content/logo.png", picture);
    const RawResponse reply = runTask(Api::serverResource(QUrl(server.baseUrl() + "/Content/logo.png?v=2")));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "\x89PNG-bytes");
    EXPECT_EQ(reply.contentType, "image/png");
    const fake::Request got = server.requests().back();
    EXPECT_EQ(got.method, "GET");
    // The query has to reach the server with the path, while the log entry checked below keeps the
    // path alone.
    EXPECT_EQ(got.target, "/Content/logo.png?v=2");
    EXPECT_TRUE(got.cookie("ASP.NET_SessionId").has_value()) << "the session goes with it";
    EXPECT_EQ(NetLog::snapshot().last().path, "/Content/logo.png");

    // A redirect is handed back: nothing is fetched from where it points.
    server.script("Content/moved.png",
                  Answer::withStatus(307).withHeader("Location", (server.baseUrl() + "/Content/logo.png").toStdString()));
    // Counted after the picture was fetched, so one more request means that the redirect was asked
    // for and not followed.
    const int before = int(server.requests().size());
    EXPECT_EQ(runTask(Api::serverResource(QUrl(server.baseUrl() + "/Content/moved.png"))).status, 307);
    EXPECT_EQ(int(server.requests().size()), before + 1);

    // Another server, another port or another scheme never gets the session's cookies.
    const QUrl base(server.baseUrl());
    // Each variant differs from the real address in a single part, the port here and the scheme
    // below, so matching the host alone would not be enough to pass.
    QUrl otherPort = base;
    otherPort.setPort(base.port() + 1);
    QUrl otherScheme = base;
    otherScheme.setScheme("https");
    for (const QUrl &away : {QUrl("http://outside.invalid/Content/logo.png"), otherPort, otherScheme,
                             QUrl("file:///etc/hostname")})
        EXPECT_THROW(runTask(Api::serverResource(away)), ServerRefusal) << away.toString().toStdString();
    // Still the same count as after the redirect: the refused addresses caused no request to this
    // server.
    EXPECT_EQ(int(server.requests().size()), before + 1);
}
