/*
 * Checks catalogue reads through Data against a fake server: which reads download, which are
 * answered from memory or the stored list, and what is kept afterwards. Downloads are told from
 * kept answers by counting requests: 2500 items take three pages of 1000, so a count that stays at
 * 3 means nothing was fetched again. Resetting both Data and LocalStore plays a new run of the
 * app, with the stored list and stamp still there. The order of steps matters within a test,
 * because the copy in memory, the request log and the offline state carry over from one read to
 * the next.
 */
#include "ReadsFixture.h"

#include "core/Clock.h"
#include "core/L.h"
#include "data/LocalStore.h"
#include "data/OfflineDataMissing.h"
#include "net/SaveResponse.h"
#include "net/UnitScanItem.h"
#include "support/FakeClock.h"

#include "net/Json.h"

#include <QJsonDocument>

using namespace std::chrono_literals;
using test_support::runTask;

namespace {

class CatalogReads : public test_support::ReadsFixture {
protected:
    // Category 0 sets no category filter, so a read with an empty term answers the whole
    // catalogue.
    Data::Items read(const QString &term = {}, bool serverSearch = false, bool withBal = false,
                     CatalogDownload::FirstPage firstPage = {})
    {
        return runTask(Data::posCatalog(term, 0, store, branch, serverSearch, std::move(firstPage), withBal));
    }

    // A catalogue route that serves `perPage` made-up items for every skip, or
    // the first page again when the server ignores the skip.
    void serveEndless(bool ignoreSkip)
    {
        // Every page served here is full, so no short or empty page can end the download: it has
        // to notice a repeated page or reach the request cap. Ids start at skip + 1; with the skip
        // ignored, each page holds 1 to 1000 again.
        server.route("Documents/PosCatalog", fake::Access::Session, [ignoreSkip](fake::Call &call) {
            const qint64 skip = ignoreSkip ? 0 : call.request.field("skip").toLongLong();
            const qint64 take = call.request.field("take").toLongLong();
            QJsonArray items;
            for (qint64 i = skip; i < skip + take; ++i)
                items.append(QJsonObject{{"GetMID", i + 1}, {"GetANa", QString("صنف %1").arg(i)}});
            return fake::Answer::json(
                QJsonDocument(QJsonObject{{"ok", true}, {"Items", items}}).toJson(QJsonDocument::Compact).toStdString());
        });
    }
};

TEST_F(CatalogReads, FirstPageArrivesAtAThousandThenTheWholeCatalogueIsKept)
{
    int firstCalls = 0;
    int requestsWhenShown = 0;
    qsizetype shown = 0;
    // The request count is taken inside the callback, the one moment that tells whether the page
    // was handed over before the second request went out.
    const Data::Items items = read({}, false, false, [&](const QList<PosItem> &page) {
        ++firstCalls;
        shown = page.size();
        requestsWhenShown = catalogRequests();
    });
    EXPECT_EQ(items.size(), 2500);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(shown, 1000);
    EXPECT_EQ(requestsWhenShown, 1) << "shown before the rest was asked";
    const auto sent = server.requestsTo("Documents/PosCatalog");
    ASSERT_EQ(sent.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(sent[p].field("skip"), QString::number(1000 * p));
        EXPECT_EQ(sent[p].field("take"), "1000");
        EXPECT_EQ(sent[p].field("noBal"), "1");
        EXPECT_EQ(sent[p].field("term"), "");
    }
    EXPECT_TRUE(Data::peekCatalog(store, branch));
    EXPECT_EQ(runTask(LocalStore::getString(Data::k("catstamp:1:1"))), "stamp-1");

    goOffline();
    const Data::Items offline = read();
    ASSERT_EQ(offline.size(), 2500);
    // Demo ids start at 1001, so the 2500th item has id 3500.
    EXPECT_EQ(offline.last().getMID(), 1001 + 2499);
    EXPECT_EQ(catalogRequests(), 3);
}

TEST_F(CatalogReads, StopRules)
{
    struct Case {
        const char *what;
        int items; // served by the demo company; 0 for an endless server
        bool ignoreSkip;
        qsizetype answered;
        int requests;
    };
    const Case cases[] = {
        {"short page", 2500, false, 2500, 3},
        {"empty page after exactly 1,000", 1000, false, 1000, 2},
        {"server ignores the skip", 0, true, 1000, 2},
        {"request cap", 0, false, 100000, 100},
    };
    for (const Case &c : cases) {
        // Drops what the previous case left in memory; with the log cleared as well, the counts
        // belong to one case.
        Data::resetForTest();
        server.clearRequests();
        if (c.items)
            setItems(c.items);
        else
            serveEndless(c.ignoreSkip);
        // The capped case fetches 100 pages of 1000 items, hence the longer wait.
        const Data::Items items = runTask(Data::fetchFullCatalog(store, branch, std::nullopt), 120s);
        EXPECT_EQ(items.size(), c.answered) << c.what;
        EXPECT_EQ(catalogRequests(), c.requests) << c.what;
        // A list ended by the request cap is stored like any complete one, with its 100000 items.
        const JsonListPtr kept = runTask(LocalStore::getList(Data::k("catalog:1:1:0"), false));
        ASSERT_TRUE(kept) << c.what;
        EXPECT_EQ(qsizetype(kept->size()), c.answered) << c.what;
    }
}

TEST_F(CatalogReads, ATimeOutAfterTheFirstPageAnswersAPartialListThatIsNotKept)
{
    // Tightened once the first page is in, so a slow first page cannot time out instead.
    const Data::Items items = read({}, false, false, [&](const QList<PosItem> &) {
        // The callback runs before the second request, so the 300 ms limit and the 5 s delay meet
        // on page two, and the first 1000 items become the answer.
        Data::_catalogPageLimit = 300ms;
        server.script("Documents/PosCatalog", fake::Answer::delayed(5000));
    });
    EXPECT_EQ(items.size(), 1000);
    // Neither memory nor store may hold the partial list, and no stamp may be written: a stamp
    // beside it would let the shortcut pass 1000 items off as the whole catalogue.
    EXPECT_FALSE(Data::peekCatalog(store, branch));
    EXPECT_FALSE(runTask(LocalStore::getList(Data::k("catalog:1:1:0"), false)));
    EXPECT_FALSE(runTask(LocalStore::getString(Data::k("catstamp:1:1"))));

    // The next read downloads again.
    Data::_catalogPageLimit = 25s;
    server.clearRequests();
    EXPECT_EQ(read().size(), 2500);
    EXPECT_EQ(catalogRequests(), 3);
}

TEST_F(CatalogReads, AFaultOnTheFirstPageTurnsOfflineAndAnswersTheCache)
{
    read();
    test_support::FakeClock clock(Clock::now().addSecs(1));
    // 200 s makes the copy in memory stale and the new stamp rules out the shortcut, so the read
    // has to ask for a page and meets the reset.
    clock.advance(200s);
    setStamp("stamp-2");
    server.script("Documents/PosCatalog", fake::Answer::resetBeforeHeaders(), 10);
    EXPECT_EQ(read().size(), 2500);
    EXPECT_TRUE(AppSession::offline());

    // With nothing cached for a store the read names the missing data.
    try {
        // The failed read has already turned the app offline, and nothing was downloaded for store
        // 2 and branch 9, so no kept list can stand in.
        runTask(Data::posCatalog({}, 0, 2, 9, false));
        ADD_FAILURE() << "no OfflineDataMissing";
    } catch (const OfflineDataMissing &missing) {
        EXPECT_EQ(missing.title, L::t("svc.items"));
    }
}

TEST_F(CatalogReads, TheStampShortcutSavesADownload)
{
    // Set before the first read, so that the age of the copy is measured on this clock from the
    // start.
    test_support::FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    read();
    ASSERT_EQ(catalogRequests(), 3);

    // Stale by age, same stamp: the hot list is confirmed, not downloaded.
    clock.advance(181s);
    EXPECT_EQ(read().size(), 2500);
    EXPECT_EQ(catalogRequests(), 3);
    // One stamp request belongs to the first download, the second confirmed the stale copy.
    EXPECT_EQ(server.countOf("Mobile/CatalogStamp"), 2);
    EXPECT_EQ(read().size(), 2500) << "answering the list in memory leaves it there";
    EXPECT_EQ(Data::peekCatalog(store, branch)->size(), 2500);

    // A new run of the app: the stamp lets the stored catalogue stand in.
    Data::resetForTest();
    LocalStore::resetForTest();
    EXPECT_EQ(read().size(), 2500);
    EXPECT_EQ(catalogRequests(), 3);
    EXPECT_TRUE(Data::peekCatalog(store, branch));

    // A changed stamp downloads.
    clock.advance(181s);
    setStamp("stamp-2");
    read();
    EXPECT_EQ(catalogRequests(), 6);
    EXPECT_EQ(runTask(LocalStore::getString(Data::k("catstamp:1:1"))), "stamp-2");

    // After an online sale the catalogue is downloaded even with the stamp unchanged.
    const JsonObjectPtr sale = Json::parse(QByteArray(R"({"GetTp":22,"GetPropID":11,"GetCSAID":12001,)"
                                                      R"("GetTotalNet":10,"GetHowBill":2,"GetNote":"n",)"
                                                      R"("MatsLS":[{"GetMID":1001,"GetQuant":1}]})"))
                                   .object();
    const auto saved = runTask(Data::saveInvoice(sale, 22, 11, "Sale", 10));
    ASSERT_TRUE(saved && saved->ok() && !saved->queued());
    // The sale drops the copy in memory. The server's stamp is still stamp-2, equal to the stored
    // one, so the three further pages, 6 to 9, show that the shortcut was passed over.
    EXPECT_FALSE(Data::peekCatalog(store, branch));
    read();
    EXPECT_EQ(catalogRequests(), 9);
    EXPECT_FALSE(Data::_catalogStale);
}

TEST_F(CatalogReads, BalancesAreNeverAnsweredFromACatalogueWithoutThem)
{
    read();
    // The kept list was downloaded with noBal set to 1, so asking for balances costs three more
    // pages, 3 to 6.
    const Data::Items withBalances = read({}, false, true);
    EXPECT_EQ(withBalances.size(), 2500);
    const auto sent = server.requestsTo("Documents/PosCatalog");
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent.back().field("noBal"), "0");
    EXPECT_EQ(server.countOf("Mobile/CatalogStamp"), 1) << "no stamp for a catalogue with balances";
}

TEST_F(CatalogReads, WordSearchOnlineAndOffline)
{
    read();
    // "Palm Basmati Rice Small" / "أرز بسمتي النخيل صغير": words of both names, any order.
    const QString term = QString::fromUtf8("  SMALL \t بسمتي   palm ");
    // Extra spaces, a tab, capitals and words of two languages must not matter; a term compared as
    // one string would match nothing.
    const Data::Items online = read(term);
    ASSERT_EQ(online.size(), 9);
    EXPECT_EQ(online.first().getMID(), 1031);
    EXPECT_EQ(catalogRequests(), 3) << "searched in memory";

    EXPECT_TRUE(read("no such thing").isEmpty());
    EXPECT_EQ(catalogRequests(), 3) << "no server search without Enter";
    // With serverSearch on, a term that matches nothing in memory costs one request, 3 to 4, and
    // that request takes 500 items instead of 1000.
    EXPECT_TRUE(read("no such thing", true).isEmpty());
    ASSERT_EQ(catalogRequests(), 4);
    EXPECT_EQ(server.requestsTo("Documents/PosCatalog").back().field("take"), "500");

    goOffline();
    const Data::Items offline = read(term);
    ASSERT_EQ(offline.size(), 9);
    EXPECT_EQ(offline.last().getMID(), online.last().getMID());
    EXPECT_EQ(catalogRequests(), 4);
}

TEST_F(CatalogReads, OfflineSearchByUnitCode)
{
    read();
    // Loaded while still online, because the offline search below relies on the kept unit codes.
    ASSERT_TRUE(runTask(Data::unitCodesMap(true)));
    goOffline();
    // Item 1001's carton code is "1" and its barcode: in no name, only in the unit codes.
    const QString carton = "1" + demo()["Items"].toArray().at(0).toObject().value("Barcode").toString();
    const Data::Items found = read(" " + carton.toLower() + " ");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().getMID(), 1001);
    // One more digit in front finds nothing, so a code that merely contains the carton's is no
    // match.
    EXPECT_TRUE(read("9" + carton).isEmpty());
}

TEST_F(CatalogReads, CategoriesFilterThroughTheItemMap)
{
    read();
    const Data::Items dairy = runTask(Data::posCatalog({}, 3, store, branch, false));
    ASSERT_FALSE(dairy.isEmpty());
    // Categories repeat every six items and category 3 sits at offset 2. 2500 / 6 gives 416 full
    // rounds, and the remainder of 4 reaches offset 2 once more: 417 items.
    EXPECT_EQ(dairy.size(), 2500 / 6 + (2500 % 6 > 2 ? 1 : 0));
    for (const PosItem &item : dairy)
        EXPECT_EQ((item.getMID() - 1001) % 6, 2);
    EXPECT_EQ(server.countOf("Mobile/ItemCats"), 1);
    runTask(Data::posCatalog(QString::fromUtf8("حليب"), 3, store, branch, false));
    EXPECT_EQ(server.countOf("Mobile/ItemCats"), 1) << "the map is kept for ten minutes";

    goOffline();
    // With the map gone from memory and the server out of reach, the filter has to work from the
    // stored map.
    Data::_itemCats.reset();
    EXPECT_EQ(runTask(Data::posCatalog({}, 3, store, branch, false)).size(), dairy.size());
}

}

// Items downloaded in one language and read after a change of language, from memory, from the
// stored list (stamp shortcut and offline) and through the offline unit-code scan.
TEST_F(CatalogReads, KeptItemsFollowAChangeOfLanguage)
{
    const QJsonObject first = demo()["Items"].toArray().at(0).toObject();
    const QString arabic = first.value("Name").toString();
    const QString english = first.value("NameEn").toString();
    ASSERT_NE(arabic, english);
    // An empty list gives an empty name, so a read that finds nothing fails the comparison instead
    // of reaching for a first item that is not there.
    const auto nameShown = [](const Data::Items &items) {
        return items.isEmpty() ? QString() : items.first().getANa().value_or(QString());
    };
    ASSERT_EQ(nameShown(read()), arabic);
    ASSERT_TRUE(runTask(Data::unitCodesMap(true)));

    runTask(L::setLang("en"));
    EXPECT_EQ(nameShown(read()), english) << "hot copy";
    EXPECT_EQ(nameShown(*Data::peekCatalog(store, branch)), english);
    // The two names trade places: under English the Arabic one moves to the second field and is
    // not lost, which lets a later change back restore it.
    EXPECT_EQ(read().first().getENa(), arabic);

    Data::resetForTest();
    LocalStore::resetForTest();
    runTask(L::setLang("ar"));
    EXPECT_EQ(nameShown(read()), arabic) << "stored list through the stamp";
    EXPECT_EQ(catalogRequests(), 3);

    goOffline();
    // Items carry two names, and a language other than Arabic shows the English one.
    runTask(L::setLang("fr"));
    EXPECT_EQ(nameShown(read()), english) << "offline";
    const QString carton = "1" + first.value("Barcode").toString();
    const auto scanned = runTask(Data::unitCodeScanLocal(carton, 22, store, branch));
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->getANa(), english) << "offline unit-code scan";

    // The copy in memory and the stored list share their items: a list reordered through the
    // other is walked again.
    Data::resetForTest();
    LocalStore::resetForTest();
    AppSession::setOffline(false);
    runTask(L::setLang("en"));
    EXPECT_EQ(nameShown(read()), english);
    goOffline();
    runTask(L::setLang("ar"));
    EXPECT_EQ(nameShown(read()), arabic);
    AppSession::setOffline(false);
    // The copy in memory was last read in English, but the offline read has since put Arabic first
    // in the shared items. A copy that trusted its own last language would skip the walk and show
    // Arabic here.
    runTask(L::setLang("en"));
    EXPECT_EQ(nameShown(read()), english) << "copy in memory after the stored list reordered its items";
    EXPECT_EQ(nameShown(read(first.value("Code").toString())), english) << "search";
    // Still the three pages of the very first read: changes of language and both resets were
    // served from kept items.
    EXPECT_EQ(catalogRequests(), 3);
}
