/*
 * Exercises the calls of Api that read the catalogue, prices, balances, pictures, scans and tax
 * data. The tests follow a read from the request it sends, through the demo company's answer or a
 * scripted reply, to the object or list handed to the caller. They also pin down two rules that
 * differ from read to read: which failures become an empty result and which are thrown, and which
 * reads are retried. The last three tests deal with item names, which are exchanged according to
 * the interface language, so they set that language before they read.
 */
#include "core/L.h"
#include "net/Api.h"
#include "net/ApiReply.h"
#include "net/CatItem.h"
#include "net/EndpointTest.h"
#include "net/ItemCatRow.h"
#include "net/ItemPriceRow.h"
#include "net/Js.h"
#include "net/MatUnitRow.h"
#include "net/PosItem.h"
#include "net/RatePriceRow.h"
#include "net/ReturnLineRow.h"
#include "net/StockBalRow.h"
#include "net/UnitCodeItem.h"
#include "net/UnitScanItem.h"

#include <QCoro/QCoroTimer>

using namespace test_support;
using namespace std::chrono_literals;
using fake::Answer;

namespace {

class ApiCatalogTest : public EndpointTest {};

const QString pen = QStringLiteral("Pen");
const QString qalam = QString::fromUtf8("قلم");

}

TEST_F(ApiCatalogTest, EachReadSendsItsFieldsInOrder)
{
    // Arguments reach the body untouched: the scan code keeps its spaces as + and its & as %26,
    // which would otherwise end the field, and a branch of -5 is sent as it is. The 25s given to
    // posCatalog leaves no trace in the body, and noImg=1 is sent without being asked for.
    // stockBalances is the one read here with a JSON body.
    expectSent({
        {"posCatalog",
         [] { runTask(Api::posCatalog(QString::fromUtf8("زيت"), 3, 2, 1, true, 1000, 500, 25s)); },
         "POST", "/Documents/PosCatalog", formType,
         "term=%D8%B2%D9%8A%D8%AA&cat=3&wid=2&branch=1&noBal=1&skip=1000&take=500&noImg=1"},
        {"posCatalog with balances", [] { runTask(Api::posCatalog("", 0, 1, 0, false, 0, 1000)); }, "POST",
         "/Documents/PosCatalog", formType, "term=&cat=0&wid=1&branch=0&noBal=0&skip=0&take=1000&noImg=1"},
        {"catalogStamp", [] { runTask(Api::catalogStamp()); }, "POST", "/Mobile/CatalogStamp", formType, ""},
        {"itemCats", [] { runTask(Api::itemCats()); }, "POST", "/Mobile/ItemCats", formType, ""},
        {"categories", [] { runTask(Api::categories()); }, "POST", "/Mobile/Categories", formType, ""},
        {"unitCodes", [] { runTask(Api::unitCodes()); }, "POST", "/Mobile/UnitCodes", formType, ""},
        {"unitCodeScan", [] { runTask(Api::unitCodeScan(" 6281 00&", 22, -5)); }, "POST",
         "/Documents/UnitCodeScan", formType, "code=+6281+00%26&tp=22&branch=-5"},
        {"matUnits", [] { runTask(Api::matUnits(1001, 2)); }, "POST", "/Documents/MatUnits", formType,
         "mid=1001&prz=2"},
        {"itemImage", [] { runTask(Api::itemImage(1005)); }, "POST", "/Mobile/ItemImage", formType, "mid=1005"},
        {"itemPrices", [] { runTask(Api::itemPrices(2, 1)); }, "POST", "/Mobile/ItemPrices", formType,
         "prz=2&branch=1"},
        {"ratePrices", [] { runTask(Api::ratePrices(3, 0)); }, "POST", "/Mobile/RatePrices", formType,
         "prz=3&branch=0"},
        {"stockBalances", [] { runTask(Api::stockBalances(2, 1)); }, "POST", "/Mobile/StockBalances", jsonType,
         R"({"wid":2,"branch":1,"mids":null})"},
        {"taxData", [] { runTask(Api::taxData(1)); }, "POST", "/Documents/GetInvTaxData", formType, "id=1"},
    });
}

TEST_F(ApiCatalogTest, CatalogueReadsGiveTheDemoCompanysItems)
{
    // Balances are asked for here because the stock balances read further down are compared with
    // this page.
    const QList<PosItem> first = runTask(Api::posCatalog("", 0, 1, 1, false, 0, 100));
    ASSERT_EQ(first.size(), 100);
    EXPECT_EQ(first[0].getMID(), 1001);
    EXPECT_EQ(first[0].getANa(), QString::fromUtf8("أرز بسمتي الواحة صغير"));
    EXPECT_NE(first[0].getMatBalance(), 0.0);
    // Of 300 items, skipping 250 leaves 50 although 100 are asked for, and the first is 1001 + 250
    // = 1251. With the no-balance flag set the balance reads as 0, which does not mean the item is
    // out of stock.
    const QList<PosItem> last = runTask(Api::posCatalog("", 0, 1, 1, true, 250, 100));
    ASSERT_EQ(last.size(), 50);
    EXPECT_EQ(last[0].getMID(), 1251);
    EXPECT_EQ(last[0].getMatBalance(), 0.0);
    EXPECT_FALSE(last[0].getFoto());

    const QList<CatItem> cats = runTask(Api::categories());
    ASSERT_EQ(cats.size(), 6);
    EXPECT_EQ(cats[1].id(), "2");

    const auto links = runTask(Api::itemCats());
    ASSERT_TRUE(links);
    EXPECT_EQ(links->size(), 300);
    EXPECT_EQ((*links)[0].m(), 1001);
    EXPECT_EQ((*links)[0].c(), 1);

    const auto codes = runTask(Api::unitCodes());
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->size(), 300);
    // One barcode is followed through the page, the unit codes and the scan, so that the three
    // replies are known to agree on it.
    const QString barcode = *first[0].getNum();
    EXPECT_EQ((*codes)[0].x().at(0).c(), barcode);

    const auto scanned = runTask(Api::unitCodeScan(barcode, 22, 1));
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->getMID(), 1001);
    EXPECT_EQ(scanned->getQuant(), 1.0);
    EXPECT_FALSE(runTask(Api::unitCodeScan("0000", 22, 1)));

    const QList<MatUnitRow> units = runTask(Api::matUnits(1001, 1));
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[1].cu(), 12.0);
    EXPECT_EQ(units[0].price(), first[0].getPrice());

    // An item without a picture gives an empty string. A failed read gives the same, as the
    // failure rules below show, so a caller cannot tell the two apart.
    EXPECT_FALSE(runTask(Api::itemImage(1005)).isEmpty());
    EXPECT_EQ(runTask(Api::itemImage(1001)), "");

    const auto wholesale = runTask(Api::itemPrices(2, 1));
    ASSERT_TRUE(wholesale);
    EXPECT_LT((*wholesale)[0].p(), first[0].getPrice());
    const auto rates = runTask(Api::ratePrices(1, 1));
    ASSERT_TRUE(rates);
    EXPECT_EQ((*rates)[0].r(), 3.75);
    const auto balances = runTask(Api::stockBalances(1, 1));
    ASSERT_TRUE(balances);
    EXPECT_EQ((*balances)[0].b(), first[0].getMatBalance());

    EXPECT_EQ(runTask(Api::taxData(1)), (std::pair<double, qint64>{15.0, 2201}));
    // An unknown id gives a rate of 0 and account 0 rather than an error, so a caller has to check
    // for the account 0.
    EXPECT_EQ(runTask(Api::taxData(9)), (std::pair<double, qint64>{0.0, 0}));
    EXPECT_EQ(runTask(Api::catalogStamp()), "demo-300");
}

TEST_F(ApiCatalogTest, RepliesAreReshapedAsTheScreensNeedThem)
{
    struct Case {
        const char *path, *reply;
        // Returns void because ASSERT_TRUE leaves its function with a bare return, which would not
        // compile in a lambda that has a result.
        std::function<void()> check;
    };
    // Empty and absent differ for the reads that return an optional list: stockBalances with ok
    // but no usable Rows is an empty list, while ok false or an empty body is no result, even when
    // rows came along. itemCats and unitCodes are stricter and give no result when Rows is not a
    // list. The text "true" counts as true, and taxData reads "5.5" and "2202" as numbers but
    // drops the rate when ok is false.
    const Case cases[] = {
        {"Mobile/StockBalances", R"({"ok":true})",
         [] {
             const auto rows = runTask(Api::stockBalances(1, 1));
             ASSERT_TRUE(rows);
             EXPECT_TRUE(rows->isEmpty());
         }},
        {"Mobile/StockBalances", R"({"ok":true,"Rows":"none"})", [] { EXPECT_EQ(runTask(Api::stockBalances(1, 1))->size(), 0); }},
        {"Mobile/StockBalances", R"({"ok":false,"Rows":[{"M":1,"B":2}]})", [] { EXPECT_FALSE(runTask(Api::stockBalances(1, 1))); }},
        {"Mobile/StockBalances", "", [] { EXPECT_FALSE(runTask(Api::stockBalances(1, 1))); }},
        {"Mobile/RatePrices", R"({"Ok":false,"Rows":[{"M":1}]})", [] { EXPECT_FALSE(runTask(Api::ratePrices(1, 1))); }},
        {"Mobile/RatePrices", R"({"ok":"true","Rows":[{"M":1,"P":2.5,"R":3}]})",
         [] { EXPECT_EQ(runTask(Api::ratePrices(1, 1))->at(0).p(), 2.5); }},
        {"Mobile/ItemCats", R"({"Rows":{"M":1}})", [] { EXPECT_FALSE(runTask(Api::itemCats())); }},
        {"Mobile/ItemCats", "", [] { EXPECT_FALSE(runTask(Api::itemCats())); }},
        {"Mobile/UnitCodes", R"({"Rows":7})", [] { EXPECT_FALSE(runTask(Api::unitCodes())); }},
        {"Mobile/ItemPrices", "", [] { EXPECT_FALSE(runTask(Api::itemPrices(1, 1))); }},
        {"Mobile/ItemPrices", R"({"ok":true})", [] { EXPECT_EQ(runTask(Api::itemPrices(1, 1))->size(), 0); }},
        {"Mobile/CatalogStamp", R"({"ok":true})", [] { EXPECT_FALSE(runTask(Api::catalogStamp())); }},
        {"Mobile/CatalogStamp", R"({"stamp":"s-9"})", [] { EXPECT_EQ(runTask(Api::catalogStamp()), "s-9"); }},
        {"Mobile/ItemImage", R"({"ok":true})", [] { EXPECT_EQ(runTask(Api::itemImage(5)), ""); }},
        {"Documents/UnitCodeScan", R"({"ok":true,"Item":"1001"})", [] { EXPECT_FALSE(runTask(Api::unitCodeScan("x", 22, 1))); }},
        {"Documents/UnitCodeScan", R"({"ok":false,"Item":{"GetMID":1}})", [] { EXPECT_FALSE(runTask(Api::unitCodeScan("x", 22, 1))); }},
        {"Documents/GetInvTaxData", R"({"ok":false,"Rate":15,"AccId":3})",
         [] { EXPECT_EQ(runTask(Api::taxData(1)), (std::pair<double, qint64>{0.0, 0})); }},
        {"Documents/GetInvTaxData", "", [] { EXPECT_EQ(runTask(Api::taxData(1)), (std::pair<double, qint64>{0.0, 0})); }},
        {"Documents/GetInvTaxData", R"({"ok":true,"Rate":"5.5","AccId":"2202"})",
         [] { EXPECT_EQ(runTask(Api::taxData(1)), (std::pair<double, qint64>{5.5, 2202})); }},
        {"Documents/PosCatalog", "", [] { EXPECT_TRUE(runTask(Api::posCatalog("", 0, 1, 1, true, 0, 10)).isEmpty()); }},
        {"Mobile/Categories", R"({"ok":true})", [] { EXPECT_TRUE(runTask(Api::categories()).isEmpty()); }},
        {"Documents/MatUnits", "", [] { EXPECT_TRUE(runTask(Api::matUnits(1, 1)).isEmpty()); }},
    };
    for (const Case &c : cases) {
        // Names the path and reply in a failure message, since the lambda that fails does not know
        // them.
        SCOPED_TRACE(std::string(c.path) + " " + c.reply);
        server.script(c.path, Answer::json(c.reply));
        c.check();
        // Drops an answer the case left unused, so that the next case on the same path gets its
        // own.
        server.clearScripts();
    }
    // An id at or below 0 never reaches the server.
    server.clearRequests();
    EXPECT_EQ(runTask(Api::taxData(0)), (std::pair<double, qint64>{0.0, 0}));
    EXPECT_EQ(runTask(Api::taxData(-3)), (std::pair<double, qint64>{0.0, 0}));
    EXPECT_EQ(server.countOf("Documents/GetInvTaxData"), 0);
}

TEST_F(ApiCatalogTest, FailuresSwallowedOrRaisedAsEachReadPromises)
{
    // These lambdas return true when the read came back empty, which is how a swallowed failure
    // looks to the caller. For taxData the sign is the account 0, since it returns a pair in any
    // case.
    const auto noStamp = [] { return !runTask(Api::catalogStamp()); };
    const auto noCats = [] { return !runTask(Api::itemCats()); };
    const auto noCodes = [] { return !runTask(Api::unitCodes()); };
    const auto noScan = [] { return !runTask(Api::unitCodeScan("1", 22, 1)); };
    const auto noPrices = [] { return !runTask(Api::itemPrices(1, 1)); };
    const auto noBalances = [] { return !runTask(Api::stockBalances(1, 1)); };
    const auto noImage = [] { return runTask(Api::itemImage(1005)).isEmpty(); };
    const auto noRates = [] { return !runTask(Api::ratePrices(1, 1)); };
    const auto noItems = [] { return runTask(Api::posCatalog("", 0, 1, 1, true, 0, 10)).isEmpty(); };
    const auto noCategories = [] { return runTask(Api::categories()).isEmpty(); };
    const auto noUnits = [] { return runTask(Api::matUnits(1001, 1)).isEmpty(); };
    const auto noTax = [] { return runTask(Api::taxData(1)).second == 0; };
    // Several behaviours stand side by side. The stamp, item links, unit codes, scan, item prices
    // and stock balances give nothing on a server error or a dropped connection but still throw
    // for a lost session, which must not pass for an empty answer. ratePrices gives nothing for a
    // 404 yet throws for a dropped connection. posCatalog, categories, matUnits and taxData throw
    // in the cases listed.
    expectRules({
        {"Mobile/CatalogStamp", noStamp, serverError(), Outcome::Nothing},
        {"Mobile/CatalogStamp", noStamp, dropped(), Outcome::Nothing},
        {"Mobile/CatalogStamp", noStamp, Answer::json("not json"), Outcome::Nothing},
        {"Mobile/CatalogStamp", noStamp, lost(), Outcome::Lost},
        {"Mobile/ItemCats", noCats, serverError(), Outcome::Nothing},
        {"Mobile/ItemCats", noCats, dropped(), Outcome::Nothing},
        {"Mobile/ItemCats", noCats, lost(), Outcome::Lost},
        {"Mobile/UnitCodes", noCodes, serverError(), Outcome::Nothing},
        {"Mobile/UnitCodes", noCodes, dropped(), Outcome::Nothing},
        {"Mobile/UnitCodes", noCodes, lost(), Outcome::Lost},
        {"Documents/UnitCodeScan", noScan, serverError(), Outcome::Nothing},
        {"Documents/UnitCodeScan", noScan, dropped(), Outcome::Nothing},
        {"Documents/UnitCodeScan", noScan, lost(), Outcome::Lost},
        {"Mobile/ItemPrices", noPrices, serverError(), Outcome::Nothing},
        {"Mobile/ItemPrices", noPrices, Answer::json(R"({"Rows":"x"})"), Outcome::Nothing},
        {"Mobile/ItemPrices", noPrices, dropped(), Outcome::Nothing},
        {"Mobile/ItemPrices", noPrices, lost(), Outcome::Lost},
        {"Mobile/StockBalances", noBalances, serverError(), Outcome::Nothing},
        {"Mobile/StockBalances", noBalances, dropped(), Outcome::Nothing},
        {"Mobile/StockBalances", noBalances, lost(), Outcome::Lost},
        // The picture is the one read that gives up even on a lost session.
        {"Mobile/ItemImage", noImage, serverError(), Outcome::Nothing},
        {"Mobile/ItemImage", noImage, dropped(), Outcome::Nothing},
        {"Mobile/ItemImage", noImage, lost(), Outcome::Nothing},
        {"Mobile/RatePrices", noRates, Answer::withStatus(404), Outcome::Nothing},
        {"Mobile/RatePrices", noRates, dropped(), Outcome::Fault},
        {"Mobile/RatePrices", noRates, lost(), Outcome::Lost},
        {"Documents/PosCatalog", noItems, serverError(), Outcome::Http},
        {"Documents/PosCatalog", noItems, dropped(), Outcome::Fault},
        {"Documents/PosCatalog", noItems, lost(), Outcome::Lost},
        {"Mobile/Categories", noCategories, serverError(), Outcome::Http},
        {"Documents/MatUnits", noUnits, dropped(), Outcome::Fault},
        {"Documents/GetInvTaxData", noTax, serverError(), Outcome::Http},
        {"Documents/GetInvTaxData", noTax, lost(), Outcome::Lost},
    });
}

TEST_F(ApiCatalogTest, RetriedReadsAreTriedThreeTimesAndTheScanOnce)
{
    // Runs in step with expected below: a row added here needs its count added there. The scan and
    // the unit codes swallow the failure, so it takes the number of requests to show that they did
    // not retry.
    const std::pair<const char *, std::function<void()>> reads[] = {
        {"Mobile/RatePrices", [] { EXPECT_THROW(runTask(Api::ratePrices(1, 1)), NetFault); }},
        {"Documents/PosCatalog", [] { EXPECT_THROW(runTask(Api::posCatalog("", 0, 1, 1, true, 0, 1)), NetFault); }},
        {"Documents/UnitCodeScan", [] { EXPECT_FALSE(runTask(Api::unitCodeScan("1", 1, 1))); }},
        {"Mobile/UnitCodes", [] { EXPECT_FALSE(runTask(Api::unitCodes())); }},
    };
    const int expected[] = {3, 3, 1, 1};
    int row = 0;
    for (const auto &[path, read] : reads) {
        server.clearRequests();
        // Three failures are queued so that a read which tries three times meets one on each
        // attempt and still fails. A read that tries once leaves two behind, and clearScripts
        // removes them before the next row.
        server.script(path, Answer::resetAfterHeaders(), 3);
        read();
        server.clearScripts();
        EXPECT_EQ(server.countOf(path), expected[row++]) << path;
    }
}

TEST_F(ApiCatalogTest, NamesFollowTheInterfaceLanguage)
{
    // The second item has no English name and spells its key in lower case, to show that the
    // exchange copes with both.
    const std::string item = R"({"Items":[{"GetMID":1,"GetANa":"قلم","GetENa":"Pen"},{"GetMID":2,"getana":"دفتر"}]})";
    struct Case {
        const char *lang;
        QString first, other;
    };
    // For Arabic the two names stay as sent. For en and fr they are exchanged, so getANa gives Pen
    // and getENa the Arabic name, and a screen can show getANa whatever the language.
    const Case cases[] = {{"ar", qalam, pen}, {"en", pen, qalam}, {"fr", pen, qalam}};
    for (const Case &c : cases) {
        runTask(L::setLang(c.lang));
        server.script("Documents/PosCatalog", Answer::json(item));
        const QList<PosItem> items = runTask(Api::posCatalog("", 0, 1, 1, true, 0, 10));
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].getANa(), c.first) << c.lang;
        EXPECT_EQ(items[0].getENa(), c.other) << c.lang;
        if (QString(c.lang) != "ar") {
            // The Arabic name moves across even when the other one is missing, in its JSON too.
            EXPECT_FALSE(items[1].getANa());
            EXPECT_EQ(items[1].getENa(), QString::fromUtf8("دفتر"));
            EXPECT_EQ(Js(items[1].toJson()).sn(u"getena"), QString::fromUtf8("دفتر"));
            EXPECT_TRUE(items[1].toJson()->contains(u"GetANa"));
        }
    }
    runTask(L::setLang("en"));
    // A page long enough to be made on a worker is arranged the same, in the same order.
    std::string page = R"({"Items":[)";
    // The <= makes namedAsideFrom + 1 items, and the ids count up from 0, so the last id equals
    // namedAsideFrom if the order was kept.
    for (qsizetype i = 0; i <= ApiReply::namedAsideFrom; ++i)
        page += (i ? "," : "") + std::string(R"({"GetMID":)") + std::to_string(i) + R"(,"GetANa":"قلم","GetENa":"Pen"})";
    server.script("Documents/PosCatalog", Answer::json(page + "]}"));
    const QList<PosItem> longPage = runTask(Api::posCatalog("", 0, 1, 1, true, 0, 1000));
    ASSERT_EQ(longPage.size(), ApiReply::namedAsideFrom + 1);
    EXPECT_EQ(longPage.last().getMID(), ApiReply::namedAsideFrom);
    EXPECT_EQ(longPage.last().getANa(), pen);
    EXPECT_EQ(longPage.last().getENa(), qalam);
    // Return lines and scanned items have their names exchanged just as catalogue pages do.
    server.script("Documents/ReturnRows", Answer::json(R"({"Lines":[{"GetANa":"قلم","GetENa":"Pen","GetQuant":2}]})"));
    EXPECT_EQ(runTask(Api::returnRows(5, 22)).at(0).getANa(), pen);
    server.script("Documents/UnitCodeScan", Answer::json(R"({"ok":true,"Item":{"GetANa":"قلم","GetENa":"Pen"}})"));
    EXPECT_EQ(runTask(Api::unitCodeScan("1", 22, 1))->getANa(), pen);
}

TEST_F(ApiCatalogTest, NamesFollowTheLanguageTheRequestWasMadeIn)
{
    runTask(L::setLang("en"));
    // The delay holds the reply back, so that the language changes while the request is still
    // pending. The task starts running when it is created and has to keep the language in force
    // then; reading it on arrival would give the Arabic name.
    server.script("Documents/PosCatalog", Answer::json(R"({"Items":[{"GetANa":"قلم","GetENa":"Pen"}]})").withDelay(300));
    auto pending = Api::posCatalog("", 0, 1, 1, true, 0, 10);
    runTask(L::setLang("ar"));
    EXPECT_EQ(runTask(std::move(pending)).at(0).getANa(), pen);
}

// A catalogue kept on the device was arranged for the language of its download; arranging it
// again for the language now shown must give the names the right way round, once.
TEST_F(ApiCatalogTest, CachedItemsCanBeArrangedForALaterLanguage)
{
    const QByteArray sent = R"({"GetMID":1,"GetANa":"قلم","GetENa":"Pen","GetPrice":2.5})";
    runTask(L::setLang("en"));
    server.script("Documents/PosCatalog", Answer::json(R"({"Items":[)" + sent.toStdString() + "]}"));
    const PosItem fetched = runTask(Api::posCatalog("", 0, 1, 1, true, 0, 10)).at(0);
    ASSERT_EQ(fetched.getANa(), pen);

    // As the cache keeps it: its JSON text.
    const Js cached = Js::parse(Json::encode(JsonValue(fetched.toJson())));
    // The item was arranged for en, so both en and fr find its names in the right order and leave
    // them alone; a second exchange would bring the Arabic name back to the front.
    EXPECT_EQ(Api::rawNames(cached, "fr").s(u"GetANa"), pen);
    EXPECT_EQ(Api::rawNames(cached, "en").s(u"GetANa"), pen);
    // rawNames is given just the object and the wanted language, so the object itself has to carry
    // the order its names are in, and that has to survive being turned into text and parsed again.
    const Js arabic = Api::rawNames(cached, "ar");
    EXPECT_EQ(arabic.s(u"GetANa"), qalam);
    EXPECT_EQ(arabic.s(u"GetENa"), pen);
    // Back in the server's own order, the object is the one the server sent.
    const QByteArray asSent = Js::parse(sent).encode();
    EXPECT_EQ(arabic.encode(), asSent);
    EXPECT_EQ(Api::rawNames(arabic, "ar").encode(), asSent);
    EXPECT_EQ(Api::rawNames(arabic, "en").s(u"GetANa"), pen);
}
