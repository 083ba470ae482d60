/*
 * Drives the stock count's state without a screen, against a fake company server and a real local
 * store, and checks that memory, storage and what is sent agree. An item found by code becomes a
 * line or raises an existing one, typed text is committed to it, balances are refreshed into it,
 * and the lines end up in a workbook or an apply request. The tests share one signed-in session
 * and one count whose stores are loaded before its lines, because lines belong to a scope and a
 * store. Many checks read storage separately, since the count in memory could be right while the
 * saved one is not.
 */
#include "ui/pages/stock/StockCountState.h"

#include "data/CountApply.h"
#include "data/CountStore.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "export/ExternalTools.h"
#include "net/Json.h"
#include "net/UserInfo.h"
#include "support/Artifacts.h"
#include "support/FakeClock.h"
#include "support/TempDataDir.h"
#include "ui/pages/stock/StockSession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Builds an item from only the JSON fields a test cares about, so balances, names or numbers can
// be left out on purpose.
PosItem itemOf(const char *json) { return PosItem(Js::parse(QByteArray(json))); }

class StockCountStateTest : public StockSessionTest {
protected:
    // The order matters: the base signs in, which gives the scope, then loading the stores selects
    // one, and only then can the lines of that store be read.
    void SetUp() override
    {
        StockSessionTest::SetUp();
        runTask(count->_loadStores());
        count->ready = true;
        runTask(count->_loadLines());
    }

    // Resolves a code as the screen does and adds what it finds.
    CountLookup::Kind resolve(const QString &code)
    {
        // Runs the search and the decision as separate steps, and only Add changes the count. Pick
        // and NotFound leave the lines as they were, so a test can use the returned kind alone.
        const QList<PosItem> items = runTask(count->_search(code));
        const CountLookup found = StockCountState::_decide(items, code);
        if (found.kind == CountLookup::Kind::Add)
            runTask(count->_addCount(*found.item));
        return found.kind;
    }

    // Reads the lines from the local store rather than from the count, so a test can tell what was
    // saved from what is merely held in memory. The default 1 is the admin's own store.
    QList<CountLine> stored(qint64 wid = 1) { return runTask(LocalStore::countLines(AppSession::scope(), wid)); }

    // The program closed and started again on the same data folder.
    void restart()
    {
        // Resetting the services drops the session, so settings, server address, language and
        // sign-in are all set up again. The count member is not replaced here; a test that wants
        // the state after a restart must create a new one.
        TempDataDir::resetServices();
        runTask(Settings::init());
        Api::setMode(QStringLiteral("local"));
        Api::setLocalUrl(server.baseUrl());
        runTask(L::setLang("en"));
        signInWithKey("admin", "1234");
    }

    std::shared_ptr<StockCountState> count = std::make_shared<StockCountState>();
};

}

TEST_F(StockCountStateTest, StoresComeFromTheEssentialsAndTheUsersOwnStoreIsChosen)
{
    EXPECT_EQ(count->wids, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(count->widNames.size(), 3);
    EXPECT_EQ(count->selWid(), 1) << "the admin's StockId";
    EXPECT_EQ(count->branch, 1);

    struct Case {
        const char *what;
        const char *stocks;
        qint64 bookWid;
        QList<qint64> wids;
        int index;
    } cases[] = {
        {"a store id that is not a number is skipped", R"([{"Id":"x","Name":"X"},{"Id":"2","Name":""}])", 0, {2}, 0},
        {"the user's store is not offered: the first", R"([{"Id":"5","Name":"A"},{"Id":"6","Name":"B"}])", 6, {5, 6}, 0},
        {"no stores at all", R"([])", 0, {}, -1},
    };
    for (const Case &c : cases) {
        StockCountState s;
        // A fresh state per case keeps the stores of one case from leaking into the next. With an
        // empty list the index is -1 and selWid() gives 0 instead of reading an element.
        s.bookWid = c.bookWid;
        s._takeStores(EssentialsInfo(Js::parse(QByteArray(R"({"Stocks":)") + c.stocks + "}")));
        EXPECT_EQ(s.wids, c.wids) << c.what;
        EXPECT_EQ(s.widIndex, c.index) << c.what;
        EXPECT_EQ(s.selWid(), c.wids.isEmpty() ? 0 : c.wids.first()) << c.what;
    }
    StockCountState unnamed;
    unnamed._takeStores(EssentialsInfo(Js::parse(R"({"Stocks":[{"Id":"7","Name":""}]})")));
    EXPECT_EQ(unnamed.widNames, QStringList{"7"}) << "a store without a name shows its id";
}

TEST_F(StockCountStateTest, ACountByScanAndByTypingSurvivesARestart)
{
    // Three scans give two lines: the first two differ only in letter case and meet on one line,
    // which reaches 2, and the third opens a line of its own.
    EXPECT_EQ(resolve("IT-1001"), CountLookup::Kind::Add);
    EXPECT_EQ(resolve("it-1001"), CountLookup::Kind::Add) << "letter case does not matter";
    EXPECT_EQ(resolve("IT-1002"), CountLookup::Kind::Add);
    ASSERT_EQ(count->lines.size(), 2);
    runTask(count->_commitQty(count->lines[1].id, "4.5"));
    const QString name = count->lines[0].name;
    EXPECT_TRUE(name.contains("Rice")) << "the English name in English: " << name.toStdString();

    restart();
    // A new state has no lines of its own, so the quantities 2 and 4.5 checked below can only come
    // from storage.
    auto again = std::make_shared<StockCountState>();
    runTask(again->_loadStores());
    runTask(again->_loadLines());
    ASSERT_EQ(again->lines.size(), 2);
    EXPECT_EQ(again->lines[0].mid, 1001);
    EXPECT_DOUBLE_EQ(again->lines[0].qty, 2);
    EXPECT_EQ(again->lines[0].code, "IT-1001");
    EXPECT_EQ(again->lines[0].name, name) << "the name in the interface language";
    EXPECT_DOUBLE_EQ(again->lines[1].qty, 4.5);
    EXPECT_EQ(again->lines[0].scope, "demo:admin");
    EXPECT_TRUE(runTask(LocalStore::countLines(AppSession::scope(), 2)).isEmpty()) << "each store has its own count";
}

TEST_F(StockCountStateTest, ACodeAddsAnExactMatchOrTheOnlyItemElseOpensThePickListOrIsNotFound)
{
    const PosItem a = itemOf(R"({"GetMID":1,"GetCode":"AB-1","GetNum":"111"})");
    // The spaces and lower case are deliberate: trimmed and compared without case, this code
    // equals "AB-12". The next item has a blank code and a number that is one character longer, so
    // neither of its values equals it.
    const PosItem b = itemOf(R"({"GetMID":2,"GetCode":" ab-12 ","GetNum":"222"})");
    const PosItem c = itemOf(R"({"GetMID":3,"GetCode":"  ","GetNum":"ab-12x"})");
    struct Case {
        const char *what;
        QList<PosItem> items;
        QString code;
        CountLookup::Kind kind;
        qint64 added;
    } cases[] = {
        {"an exact code in another case among several", {a, b, c}, "AB-12", CountLookup::Kind::Add, 2},
        {"an exact item number", {a, b}, "111", CountLookup::Kind::Add, 1},
        {"the only item, though nothing equals the code", {c}, "ab", CountLookup::Kind::Add, 3},
        {"several, none exact", {a, b, c}, "ab", CountLookup::Kind::Pick, 0},
        {"nothing", {}, "ab", CountLookup::Kind::NotFound, 0},
    };
    for (const Case &k : cases) {
        const CountLookup found = StockCountState::_decide(k.items, k.code);
        EXPECT_EQ(found.kind, k.kind) << k.what;
        // Zero in the table means no item is expected, so the optional item is only read for the
        // Add cases.
        if (k.added) {
            EXPECT_EQ(found.item->getMID(), k.added) << k.what;
        }
        if (k.kind == CountLookup::Kind::Pick) {
            EXPECT_EQ(found.items.size(), k.items.size()) << k.what;
        }
    }
    EXPECT_FALSE(StockCountState::_sameCode(std::nullopt, "x"));
    EXPECT_FALSE(StockCountState::_sameCode(QString(" "), " ")) << "a blank value never matches";

    // With the interface in English, GetANa is preferred, and GetENa is used when GetANa holds
    // nothing but spaces.
    EXPECT_EQ(StockCountState::_name(itemOf(R"({"GetANa":"Pen","GetENa":"قلم"})")), "Pen");
    EXPECT_EQ(StockCountState::_name(itemOf(R"({"GetANa":" ","GetENa":"قلم"})")), QString::fromUtf8("قلم"));

    EXPECT_EQ(resolve("IT-100"), CountLookup::Kind::Pick) << "against the server's catalogue";
    EXPECT_EQ(resolve("no such item at all"), CountLookup::Kind::NotFound);
    EXPECT_TRUE(count->lines.isEmpty());
}

TEST_F(StockCountStateTest, ATypedQuantityIsStoredOnlyWhenItIsANonNegativeNumber)
{
    resolve("IT-1001");
    const qint64 id = count->lines[0].id;
    struct Case {
        QString typed;
        double stored;
        QString shown;
    } cases[] = {
        {"-3", 1, "1"}, {"abc", 1, "1"}, {"", 1, "1"}, {"1a2", 12, "12"},
        {QString::fromUtf8("٣"), 3, "3"}, {"2,5", 2.5, "2.5"}, {QString::fromUtf8("٤٫٢٥"), 4.25, "4.25"},
    };
    for (const Case &c : cases) {
        // Puts the text in the edit field as typing would, so the check on the field below shows
        // that a commit rewrites it to the stored quantity, even after refused input.
        count->_editOf(count->lines[0]).text = c.typed;
        runTask(count->_commitQty(id, c.typed));
        EXPECT_DOUBLE_EQ(count->lines[0].qty, c.stored) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(stored()[0].qty, c.stored) << c.typed.toStdString();
        EXPECT_EQ(count->edits[id].text, c.shown) << c.typed.toStdString();
        // Returns the line to 1 for the next case; otherwise a refused input after "1a2" would
        // leave 12 and not the expected 1.
        runTask(count->_commitQty(id, "1"));
    }
}

TEST_F(StockCountStateTest, AScanOnALineBeingEditedAddsToWhatTheUserTyped)
{
    resolve("IT-1001");
    const qint64 id = count->lines[0].id;
    // The text is typed but not committed, so the line itself still holds 1. The next scan must
    // give 7 + 1 = 8, not 1 + 1 = 2.
    count->_editOf(count->lines[0]).text = "7";
    resolve("IT-1001");
    EXPECT_DOUBLE_EQ(count->lines[0].qty, 8);
    EXPECT_EQ(count->edits[id].text, "8") << "the field shows the sum, so leaving it keeps 8";
    runTask(count->_commitQty(id, count->edits[id].text));
    EXPECT_DOUBLE_EQ(stored()[0].qty, 8);

    // After the commit the field and the line agree on 8, so one more scan counts on from there to
    // 9 and the typed 7 is not added again.
    resolve("IT-1001");
    EXPECT_DOUBLE_EQ(stored()[0].qty, 9);
    EXPECT_EQ(count->edits[id].text, "9");
}

TEST_F(StockCountStateTest, BalancesAreRefreshedIntoTheLinesAndUnchangedLinesAreNotWritten)
{
    FakeClock clock;
    resolve("IT-1001");
    resolve("IT-1002");
    ASSERT_TRUE(count->bal);
    EXPECT_TRUE(count->balLive);
    EXPECT_TRUE(count->lines[0].balanceLive);
    const double live = count->lines[0].balance;
    EXPECT_DOUBLE_EQ(live, count->_balOf(1001));

    // The copy keeps the line's id, so saving it replaces the stored line with a balance that is 5
    // too high. Reloading then brings that wrong balance into the count for the refresh to
    // correct.
    CountLine stale = count->lines[0];
    stale.balance = live + 5;
    stale.balanceLive = false;
    runTask(LocalStore::saveCountLine(stale));
    runTask(count->_loadLines());
    clock.advance(60s);
    // The result tells whether a line changed. The clock was moved on first, so a line written by
    // this refresh carries a later time than one left alone.
    EXPECT_TRUE(runTask(count->_refreshBalances(1)));
    EXPECT_DOUBLE_EQ(count->lines[0].balance, live);
    EXPECT_TRUE(stored()[0].balanceLive);
    EXPECT_EQ(stored()[0].balanceAt.local(), clock.now());
    const QDateTime secondWritten = stored()[1].updatedAt.local();
    EXPECT_LT(secondWritten, clock.now()) << "the line whose balance stood was not written";

    clock.advance(60s);
    // The balances now match, so the refresh reports no change, and even the first line keeps the
    // write time of a minute ago.
    EXPECT_FALSE(runTask(count->_refreshBalances(1)));
    EXPECT_LT(stored()[0].updatedAt.local(), clock.now());
}

// The balances are written on a connection of their own while the screen goes on: they
// touch nothing but the balance, so a quantity committed meanwhile stays.
TEST_F(StockCountStateTest, TheBalancesOfACountAreWrittenTogetherAndLeaveItsQuantitiesAlone)
{
    resolve("IT-1001");
    resolve("IT-1002");
    // The copy is taken before the commit, so its second line still has quantity 1. Saving whole
    // lines from it would put that 1 back over the 7.
    QList<CountLine> moved = count->lines;
    runTask(count->_commitQty(count->lines[1].id, "7"));
    for (CountLine &line : moved) {
        line.balance = 42;
        line.balanceLive = false;
    }
    runTask(CountStore::saveBalances(moved));
    const QList<CountLine> lines = stored();
    ASSERT_EQ(lines.size(), 2);
    for (const CountLine &line : lines) {
        EXPECT_DOUBLE_EQ(line.balance, 42);
        EXPECT_FALSE(line.balanceLive);
    }
    EXPECT_DOUBLE_EQ(lines[1].qty, 7) << "the quantity committed after the copy was taken";
}

// The lines are read on a worker: what is counted, typed or deleted after that read took the
// lines as they stood, and before the count has them, shows once the read ends, and only once.
TEST_F(StockCountStateTest, WhatChangesWhileTheLinesAreReadShowsOnceTheReadEnds)
{
    const PosItem first = itemOf(R"({"GetMID":77,"GetCode":"X"})");
    const PosItem second = itemOf(R"({"GetMID":78,"GetCode":"Y"})");
    const auto add = [&](const PosItem &item) { runTask(count->_addCount(item)); };
    const struct {
        // "before" sets up what the worker will read, "during" changes the count after that read,
        // and "shown" lists item and quantity. For the scan case the worker read 1 and the scan
        // adds 1, so 2 is right: 1 would lose the scan and 3 would count it twice.
        const char *what;
        std::function<void()> before, during;
        QList<std::pair<qint64, double>> shown;
    } cases[] = {
        {"a new line", [] {}, [&] { add(first); }, {{77, 1}}},
        {"a line raised by a scan", [&] { add(first); }, [&] { add(first); }, {{77, 2}}},
        {"a quantity committed", [&] { add(first); },
         [&] { runTask(count->_commitQty(count->lines[0].id, "5")); }, {{77, 5}}},
        {"a line deleted",
         [&] {
             add(first);
             add(second);
         },
         [&] { runTask(count->_deleteLine(count->lines[0].id)); }, {{78, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Storage is emptied and then read again, so each case starts without the previous one's
        // lines in either place.
        runTask(LocalStore::clearCount(AppSession::scope(), 1));
        runTask(count->_loadLines());
        c.before();
        // The task starts running when it is called and is held here unfinished, which opens the
        // gap in which the case makes its change.
        QCoro::Task<> loading = count->_loadLines();
        // Without a turn of the event loop the count cannot take what the worker read.
        QThreadPool::globalInstance()->waitForDone();
        c.during();
        runTask(std::move(loading));
        QList<std::pair<qint64, double>> shown;
        for (const CountLine &line : count->lines)
            shown.append({line.mid, line.qty});
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(StockCountStateTest, OfflineWithoutCachedBalancesANewLineTakesTheItemsOwnBalance)
{
    // Going offline comes before the balances are asked for, so there is neither an answer nor an
    // earlier one to fall back on. The new line then takes 12.5 from the item and is marked as not
    // live.
    AppSession::setOffline(true);
    runTask(count->_ensureBalances(1));
    EXPECT_FALSE(count->bal) << "nothing was ever fetched";
    const PosItem item = itemOf(R"({"GetMID":77,"GetCode":"X","GetMatBalance":12.5})");
    runTask(count->_addCount(item));
    EXPECT_DOUBLE_EQ(count->lines[0].balance, 12.5);
    EXPECT_FALSE(count->lines[0].balanceLive);
    EXPECT_FALSE(runTask(count->_refreshBalances(1))) << "the line keeps the balance it was stored with";
    EXPECT_DOUBLE_EQ(stored()[0].balance, 12.5);
}

TEST_F(StockCountStateTest, TheWorkbookHasTheColumnsTheNameAndTheDifferences)
{
    FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 40)));
    resolve("IT-1001");
    resolve("IT-1002");
    // The reference changes the lines in memory only, nothing is saved, so the export must work
    // from the count's own lines.
    CountLine &first = count->lines[0];
    first.qty = 3;
    first.balance = 5;
    first.balanceLive = false;
    first.balanceAt = QDateTime(QDate(2025, 3, 5), QTime(8, 1));
    count->lines[1].balanceLive = true;
    count->wids = {12};
    count->widIndex = 0;
    // The name is made of the selected store's id, the date, and the hour and minute; the 40
    // seconds of the fixed clock are left out.
    EXPECT_EQ(count->exportFileName(clock.now()), "Jard_W12_20250305_0907.xlsx");

    const QList<QVariantList> rows = count->exportRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][5].toString(), "2025-03-05 08:01 (cached)");
    EXPECT_TRUE(rows[1][5].toString().endsWith("(live)"));
    // The difference is counted minus system balance: 3 - 5 = -2, so a shortage is negative.
    EXPECT_DOUBLE_EQ(rows[0][7].toDouble(), -2);

    const QByteArray bytes = count->exportBytes();
    saveArtifact("count-export.xlsx", bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(count->exportFileName(clock.now()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered, so that the Python process below finds a complete
    // workbook.
    file.close();
    // openpyxl reads the workbook independently of the code that wrote it and prints one JSON
    // object. The cell types come from row 2, the first row below the headings.
    const char *reader = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps({"title": ws.title, "rtl": bool(ws.sheet_view.rightToLeft), "freeze": ws.freeze_panes,
                  "rows": [[c.value for c in r] for r in ws.iter_rows()],
                  "types": [c.data_type for c in ws[2]], "bold": ws["A1"].font.b}, ensure_ascii=False))
)PY";
    const auto run = external_tools::run(external_tools::debianPython, {"-c", reader, path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject book = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(book["title"].toString(), "Stocktake");
    EXPECT_FALSE(book["rtl"].toBool());
    EXPECT_EQ(book["freeze"].toString(), "A2");
    EXPECT_TRUE(book["bold"].toBool());
    const QJsonArray sheet = book["rows"].toArray();
    ASSERT_EQ(sheet.size(), 3);
    EXPECT_EQ(sheet[0].toArray().toVariantList(),
              (QVariantList{"Item no.", "Code", "Item name", "Unit", "System balance", "Balance time", "Counted qty",
                            "Difference"}));
    const QJsonArray line = sheet[1].toArray();
    EXPECT_EQ(line[1].toString(), "IT-1001");
    EXPECT_EQ(line[4].toDouble(), 5);
    EXPECT_EQ(line[6].toDouble(), 3);
    EXPECT_EQ(line[7].toDouble(), -2);
    // "s" is text and "n" is a number: the balance, counted quantity and difference must be real
    // numbers, so that a spreadsheet can calculate with them, while the item number stays text.
    EXPECT_EQ(book["types"].toArray().toVariantList(), (QVariantList{"s", "s", "s", "s", "n", "s", "n", "n"}));

}

TEST_F(StockCountStateTest, TheApplyPayloadCarriesTheStoreTheUsersBranchTheNoteAndTheLines)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    resolve("IT-1001");
    resolve("IT-1002");
    runTask(count->_commitQty(count->lines[0].id, "3"));
    runTask(count->_commitQty(count->lines[1].id, "1.5"));
    // The payload below must still say Branch 1, so the value set here on the count must not reach
    // it.
    count->branch = 9;
    const JsonObjectPtr payload = count->applyPayload(clock.now());
    // The encoded bytes are compared, so the order of the keys and the form of the numbers count
    // too: a quantity of 3 is written as 3.0.
    EXPECT_EQ(Json::encode(JsonValue(payload)),
              QByteArray(R"({"Wid":1,"Branch":1,"Date":"2026-03-14","Note":"Didov stock count — )")
                  + AppSession::user().name().toUtf8()
                  + R"( 2026-03-14 09:30","Lines":[{"Mid":1001,"Qty":3.0},{"Mid":1002,"Qty":1.5}]})");
    // The number in brackets is the count of lines, 2, while the total adds their quantities: 3 +
    // 1.5 = 4.5.
    EXPECT_EQ(count->pendingDescription(), "Warehouse stocktake " + count->selName() + " (2)");
    EXPECT_DOUBLE_EQ(count->totalQty(), 4.5);
}

TEST_F(StockCountStateTest, AnAcceptedOrQueuedApplyClearsTheStoresLinesAndARefusedOneKeepsThem)
{
    resolve("IT-1001");
    resolve("IT-1002");
    const QString scope = AppSession::scope();
    // Builds the payload, description, total and sent lines anew at each call, so a repeated send
    // reflects the count as it is then. The scope and store say whose stored lines an accepted
    // send clears.
    const auto send = [&] {
        return runTask(CountApply::apply(count->applyPayload(Clock::now()), count->pendingDescription(),
                                         count->totalQty(), scope, 1, count->sentLines()))
            .answer;
    };

    // The scripted refusal serves one request. The second send gets the server's ordinary answer,
    // which shows that the lines kept after a refusal can be sent again.
    server.script("Mobile/StockCountSave", fake::Answer::refusal("مرفوض"));
    auto refused = send();
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok());
    EXPECT_EQ(stored().size(), 2);

    auto accepted = send();
    ASSERT_TRUE(accepted && accepted->ok());
    EXPECT_FALSE(accepted->queued());
    EXPECT_TRUE(stored().isEmpty());
    const auto requests = server.requestsTo("Mobile/StockCountSave");
    // One request was refused and one accepted; the last must carry both lines, so the refusal
    // took nothing out of the count.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.back().json()["Lines"].toArray().size(), 2);

    resolve("IT-1003");
    runTask(count->_commitQty(count->lines.last().id, "4.5"));
    // Offline, the apply is queued and still counts as ok. The stored lines are cleared because
    // the pending operation now holds them.
    AppSession::setOffline(true);
    auto queued = send();
    ASSERT_TRUE(queued && queued->ok());
    EXPECT_TRUE(queued->queued());
    EXPECT_TRUE(stored().isEmpty());
    const QList<PendingOp> ops = runTask(LocalStore::pending(scope));
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "stockcount");
    EXPECT_DOUBLE_EQ(ops[0].total, count->totalQty());
    // Still the two earlier requests: the queued apply did not reach the server.
    EXPECT_EQ(server.countOf("Mobile/StockCountSave"), 2);
}
