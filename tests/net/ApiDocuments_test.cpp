/*
 * Runs the invoice, voucher, return and stock count calls of Api against a fake server and checks
 * both the request that goes out and the value that comes back. Two helpers build the payloads,
 * runTask drives the coroutines to their end, and the server of the fixture keeps the requests so
 * that bodies and counts can be compared. Scripted replies then take the place of the demo data to
 * show what empty, refused and broken answers become. Order matters inside a test: a saved invoice
 * moves the next number, and a saved voucher supplies the id to post.
 */
#include "core/L.h"
#include "net/Api.h"
#include "net/BookDefaults.h"
#include "net/EndpointTest.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "net/OkResponse.h"
#include "net/ReturnLineRow.h"
#include "net/SaveResponse.h"
#include "net/SourceInvoiceRow.h"

using namespace test_support;
using fake::Answer;

namespace {

class ApiDocumentsTest : public EndpointTest {};

// The length counts UTF-16 units, as QString::size() does. This letter takes two bytes in UTF-8,
// so a limit counted in bytes would not give the 250 units the tests expect.
QString longNote(int length) { return QString(length, QChar(u'ن')); }

// A cash sale as the point of sale builds it, shortened to the keys the server needs here.
JsonObjectPtr sale(const QString &note, const QString &lineNote)
{
    // The amounts agree with each other: 2.0 of 3.13 make 6.26, which is the line total here and
    // GetTotal of the document below.
    auto line = Js::build({{"GetMID", 1001}, {"GetANa", "Rice"}, {"GetQuant", 2.0}, {"GetPrice", 3.13},
                           {"GetUID", 1}, {"GetUnit", 1.0}, {"GetCu", 1.0}, {"GetTotal", 6.26}, {"GetNote", lineNote}});
    auto lines = JsonList::create();
    lines->push_back(line.map());
    return Js::build({{"GetTp", 22}, {"GetPropID", 11}, {"GetINum", "—"}, {"GetIDate", "2026-02-14"},
                      {"GetNote", note}, {"GetHowBill", 1}, {"GetCSAID", 0}, {"GetTotal", 6.26},
                      {"GetTotalNet", 7.2}, {"GetPayment", 7.2}, {"MatsLS", lines}})
        .map();
}

JsonObjectPtr receipt(const QString &note)
{
    auto lines = JsonList::create();
    lines->push_back(Js::build({{"GetAccount", 12002}, {"GetTotal", 50.0}, {"GetNote", note}}).map());
    return Js::build({{"GetTp", 7}, {"GetPropID", 15}, {"GetIDate", "2026-02-14"}, {"GetAcc181", 1101},
                      {"GetNote", note}, {"Lines", lines}})
        .map();
}

QString noteOf(const JsonObjectPtr &payload) { return Js(payload).s(u"GetNote"); }
QString lineNoteOf(const JsonObjectPtr &payload, const char *lines)
{
    // Reads the first line only, so the list must not be empty. The key is a parameter because an
    // invoice keeps its lines under MatsLS and a voucher under Lines.
    return Js(payload).list(QString::fromLatin1(lines)).at(0).s(u"GetNote");
}

}

TEST_F(ApiDocumentsTest, EachCallSendsItsFieldsInOrder)
{
    // The lambda below copies the pointer and not the object, so the size check at the end looks
    // at the very payload that was sent.
    const JsonObjectPtr count =
        Js::build({{"Wid", 2}, {"GetNote", longNote(300)}, {"Lines", JsonList::create()}}).map();
    // The bodies are compared as text, so the order of the fields is part of the check:
    // maxNumInvoice writes tp before prop, maxNumTakePay the other way round. A space in a form
    // becomes + and a colon %3A. The days=90 of sourceInvoices comes from the call itself, as the
    // caller passes just the branch and the account.
    expectSent({
        {"bookDefaults", [] { runTask(Api::bookDefaults(22, 11)); }, "POST", "/Mobile/BookDefaults", formType,
         "tp=22&prop=11"},
        {"maxNumInvoice", [] { runTask(Api::maxNumInvoice(22, 11)); }, "POST", "/Documents/GetMaxNumInvoice",
         formType, "tp=22&prop=11"},
        {"maxNumTakePay", [] { runTask(Api::maxNumTakePay(2, 7)); }, "POST", "/Documents/GetMaxNumTakePay", formType,
         "prop=2&tp=7"},
        {"postTakePay", [] { runTask(Api::postTakePay(5001, 7, "2026-02-14 10:30")); }, "POST",
         "/Documents/PostTakePay", formType, "pid=5001&tp=7&date=2026-02-14+10%3A30"},
        {"saveStockCount", [count] { runTask(Api::saveStockCount(count)); }, "POST", "/Mobile/StockCountSave",
         jsonType, Json::encode(JsonValue(count)).toStdString()},
        {"sourceInvoices", [] { runTask(Api::sourceInvoices(1, 12002)); }, "POST", "/Documents/SourceInvoices",
         formType, "brn=1&days=90&aid=12002"},
        {"returnRows", [] { runTask(Api::returnRows(5001, 22)); }, "POST", "/Documents/ReturnRows", formType,
         "iid=5001&tp=22"},
    });
    // The stock count goes as it is, its long note too.
    EXPECT_EQ(noteOf(count).size(), 300);
}

TEST_F(ApiDocumentsTest, SavesCutLongNotesInTheCallersOwnPayload)
{
    struct Case {
        const char *what;
        JsonObjectPtr payload;
        std::function<std::optional<SaveResponse>(JsonObjectPtr)> save;
        const char *path, *lines;
    };
    // 251 is the shortest note that has to be cut, by one unit. The lines carry long notes as
    // well, 400 and 260 units, since the cut must reach into the list and not stop at the head of
    // the document.
    const Case cases[] = {
        {"invoice", sale(longNote(251), longNote(400)), [](JsonObjectPtr p) { return runTask(Api::saveInvoice(p)); },
         "Documents/SaveDataInvoice", "MatsLS"},
        {"voucher", receipt(longNote(260)), [](JsonObjectPtr p) { return runTask(Api::saveTakePay(p)); },
         "Documents/SaveDataTakePay", "Lines"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A second pointer to the same object: the calls shorten the notes in place, and that is
        // why the result can be read back through it after the save.
        const JsonObjectPtr mine = c.payload;
        const auto saved = c.save(mine);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->ok());
        EXPECT_GT(saved->id(), 5000);
        EXPECT_EQ(noteOf(mine).size(), 250);
        EXPECT_EQ(lineNoteOf(mine, c.lines).size(), 250);
        // The server got exactly what the caller now holds, in the caller's key order.
        const fake::Request got = server.requestsTo(c.path).back();
        EXPECT_EQ(got.header("Content-Type"), jsonType);
        EXPECT_EQ(got.bodyBytes(), Json::encode(JsonValue(mine)));
    }
    // Short notes are left as they are.
    const JsonObjectPtr small = sale(" note ", "");
    runTask(Api::saveInvoice(small));
    // The spaces at both ends have to survive, so a note within the limit is not trimmed either.
    EXPECT_EQ(noteOf(small), " note ");
}

TEST_F(ApiDocumentsTest, BooksNumbersAndReturnsOfTheDemoCompany)
{
    const auto book = runTask(Api::bookDefaults(22, 11));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->tp(), 22);
    EXPECT_EQ(book->mainCode(), "SAR");
    EXPECT_TRUE(book->taxInclusive());
    // A book the server does not know gives an empty optional, not an exception.
    EXPECT_FALSE(runTask(Api::bookDefaults(22, 99)));

    // The number is read before and after a save: asking for it does not use it up, the saved
    // invoice does, and 1021 becomes 1022. It is text, so it is compared with a string.
    EXPECT_EQ(runTask(Api::maxNumInvoice(22, 11)), "1021");
    const auto saved = runTask(Api::saveInvoice(sale("", "")));
    ASSERT_TRUE(saved && saved->ok());
    EXPECT_EQ(runTask(Api::maxNumInvoice(22, 11)), "1022");
    EXPECT_EQ(runTask(Api::maxNumTakePay(15, 7)), "1001");

    const auto voucher = runTask(Api::saveTakePay(receipt("")));
    ASSERT_TRUE(voucher && voucher->ok());
    // Posting needs the id that the server gave the voucher, so the save has to come first.
    const auto posted = runTask(Api::postTakePay(voucher->id(), 7, "2026-02-14"));
    ASSERT_TRUE(posted);
    EXPECT_TRUE(posted->ok());
    // Posting the same voucher again is refused. The refusal arrives as a reply with ok() false,
    // which is why the optional can be read here.
    EXPECT_FALSE(runTask(Api::postTakePay(voucher->id(), 7, "2026-02-14"))->ok());

    const QList<SourceInvoiceRow> sources = runTask(Api::sourceInvoices(1, 12002));
    ASSERT_FALSE(sources.isEmpty());
    EXPECT_EQ(sources[0].aidDebt(), 12002);
    EXPECT_EQ(sources[0].howBill(), 2);

    // The language has to be set before the rows are fetched, because the item name is expected in
    // Latin letters below.
    runTask(L::setLang("en"));
    // The invoice id comes from the source list just read, so the two calls are tested as the pair
    // they form: pick an invoice, then load its rows.
    const QList<ReturnLineRow> lines = runTask(Api::returnRows(sources[0].iid(), 22));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_FALSE(lines[0].getANa()->isEmpty());
    EXPECT_EQ(lines[0].getANa()->at(0).script(), QChar::Script_Latin);
    EXPECT_GT(lines[0].getQuant(), 0.0);

    const auto count = runTask(Api::saveStockCount(Js::build({{"Wid", 1}, {"Lines", JsonList::create()}}).map()));
    EXPECT_TRUE(count && count->ok());
}

TEST_F(ApiDocumentsTest, EmptyAndPartialReplies)
{
    // An empty body and a reply without a number differ: the first gives "1", the second an empty
    // string. A number sent as a JSON number, 77 below, comes back as text.
    server.script("Documents/GetMaxNumInvoice", Answer::empty());
    EXPECT_EQ(runTask(Api::maxNumInvoice(22, 11)), "1");
    server.script("Documents/GetMaxNumInvoice", Answer::json(R"({"ok":true})"));
    EXPECT_EQ(runTask(Api::maxNumInvoice(22, 11)), "");
    server.script("Documents/GetMaxNumTakePay", Answer::json(R"({"number":77})"));
    EXPECT_EQ(runTask(Api::maxNumTakePay(15, 7)), "77");
    const char *saves[] = {"Documents/SaveDataInvoice", "Documents/SaveDataTakePay", "Mobile/StockCountSave"};
    for (const char *path : saves)
        server.script(path, Answer::empty());
    EXPECT_FALSE(runTask(Api::saveInvoice(sale("", ""))));
    EXPECT_FALSE(runTask(Api::saveTakePay(receipt(""))));
    // Even an empty object is sent. The empty optional here stems from the empty reply.
    EXPECT_FALSE(runTask(Api::saveStockCount(JsonObject::create())));
    server.script("Mobile/BookDefaults", Answer::json(R"({"ok":true,"Book":null})"));
    // The reply says ok, but without a Book object there is nothing to return.
    EXPECT_FALSE(runTask(Api::bookDefaults(22, 11)));
    server.script("Documents/SourceInvoices", Answer::empty());
    // Calls that return a list have no separate value for a missing reply, so an empty body reads
    // as no rows.
    EXPECT_TRUE(runTask(Api::sourceInvoices(1, 1)).isEmpty());

    // A refusal is an answer, in the user's language.
    runTask(L::setLang("en"));
    server.script("Documents/SaveDataInvoice", Answer::json(R"({"ok":false,"Message":"المشترك غير معروف"})"));
    const auto refused = runTask(Api::saveInvoice(sale("", "")));
    // A refused save still fills the optional. Callers must look at ok() too, since an empty
    // optional means just that no reply could be read. The Arabic message is handed out in English
    // because of the language set above.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok());
    EXPECT_EQ(refused->message(), "Unknown subscriber");
}

TEST_F(ApiDocumentsTest, SavesAreSentOnceAndAgainOnlyAfterASilentSignIn)
{
    // Each of these returns true when its call gave nothing back, which puts calls with different
    // result types into the one form that expectRules takes.
    const auto invoice = [] { return !runTask(Api::saveInvoice(sale("", ""))); };
    const auto voucher = [] { return !runTask(Api::saveTakePay(receipt(""))); };
    const auto post = [] { return !runTask(Api::postTakePay(1, 7, "d")); };
    const auto count = [] { return !runTask(Api::saveStockCount(JsonObject::create())); };
    const auto number = [] { return runTask(Api::maxNumInvoice(22, 11)).isEmpty(); };
    // A save whose reply is lost ends as Unknown, apart from a plain fault, because the server may
    // already have stored the document.
    expectRules({
        {"Documents/SaveDataInvoice", invoice, dropped(), Outcome::Fault},
        {"Documents/SaveDataInvoice", invoice, serverError(), Outcome::Http},
        {"Documents/SaveDataInvoice", invoice, lost(), Outcome::Unknown},
        {"Documents/SaveDataTakePay", voucher, dropped(), Outcome::Fault},
        {"Documents/PostTakePay", post, lost(), Outcome::Unknown},
        {"Mobile/StockCountSave", count, serverError(), Outcome::Http},
        {"Documents/GetMaxNumInvoice", number, dropped(), Outcome::Fault},
    });
    // A save is never sent twice by the transport's own retries.
    const std::pair<const char *, std::function<bool()>> saves[] = {
        {"Documents/SaveDataInvoice", invoice}, {"Documents/SaveDataTakePay", voucher},
        {"Documents/PostTakePay", post}, {"Mobile/StockCountSave", count}};
    for (const auto &[path, save] : saves) {
        // The rules above have sent to these paths too, so the count has to start from zero for
        // each save.
        server.clearRequests();
        EXPECT_EQ(outcomeOf({path, save, dropped(), Outcome::Fault}), Outcome::Fault) << path;
        EXPECT_EQ(server.countOf(path), 1) << path;
    }

    // The session ends on the server; the save signs in again and goes a second time, once.
    Api::reloginHook = []() -> QCoro::Task<bool> {
        const auto reply = co_await Api::login("demo", "admin", "1234", "");
        co_return reply && reply->ok();
    };
    server.dropSessions();
    // Cleared last, just before the save, so that the counts below hold nothing but the save and
    // what it sets off.
    server.clearRequests();
    const auto saved = runTask(Api::saveInvoice(sale("", "")));
    ASSERT_TRUE(saved && saved->ok());
    // Two requests: the one that met the ended session and the repeat after the single login.
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 2);
    EXPECT_EQ(server.countOf("Mobile/Login"), 1);
}
