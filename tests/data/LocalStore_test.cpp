/*
 * Exercises LocalStore against a real SQLite file: JSON values kept as KvRow rows with copies in
 * memory, and a queue of pending operations. Its calls are coroutines: runTask drives one to its
 * end, while a task kept in a variable can still be under way when the next call is made, which is
 * how the ordering tests work. The helpers go straight to the rows over the store's connection, so
 * what the file holds can be told from what memory answers. Reads after LocalStore::close(), or
 * getList with false, come from the file.
 */
#include "data/LocalStore.h"
#include "data/SqliteError.h"
#include "data/Ticks.h"
#include "net/Json.h"
#include "support/FakeClock.h"
#include "support/FileHeldElsewhere.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <QTimer>

using test_support::FakeClock;
using test_support::FileHeldElsewhere;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

// Asked for anew on each use, so the helpers also work after a test has called
// LocalStore::close().
SqlConn &conn() { return runTask(LocalStore::db())->conn(); }

QString rowText(const QString &key)
{
    SqlStmt stmt = conn().prepare(R"(SELECT "Json" FROM "KvRow" WHERE "Key" = ?)");
    stmt.bind(1, key);
    return stmt.step() ? stmt.text("Json") : QString("<none>");
}

qint64 rowTime(const QString &key)
{
    SqlStmt stmt = conn().prepare(R"(SELECT "UpdatedAt" FROM "KvRow" WHERE "Key" = ?)");
    stmt.bind(1, key);
    return stmt.step() ? stmt.wholeOrNone("UpdatedAt").value_or(-1) : -1;
}

QStringList allKeys()
{
    QStringList keys;
    SqlStmt stmt = conn().prepare(R"(SELECT "Key" FROM "KvRow" ORDER BY "Key")");
    while (stmt.step())
        keys << stmt.text("Key");
    return keys;
}

void putRow(const QString &key, const QString &json)
{
    conn().prepare(R"(INSERT OR REPLACE INTO "KvRow" ("Key","Json","UpdatedAt") VALUES (?,?,0))").bindAll({key, json}).run();
}

void failWritesOf(const QString &key)
{
    // The trigger is not TEMP, so it is stored in the file and also stops a write made over
    // another connection. It compares the whole key: failing s:items stops the head row but not a
    // chunk row such as s:items#2#0. Its name is fixed, so a second one needs the first dropped.
    conn().exec(R"(CREATE TRIGGER "injected" BEFORE INSERT ON "KvRow" WHEN NEW."Key" = ')" + key +
                R"(' BEGIN SELECT RAISE(ABORT, 'injected failure'); END)");
}

JsonListPtr items(int n, int from = 0)
{
    auto list = JsonList::create();
    for (int i = from; i < from + n; ++i) {
        auto item = JsonObject::create();
        item->insert("Mid", i);
        item->insert("Name", QString("صنف %1").arg(i));
        item->insert("Price", 2.5);
        list->push_back(JsonValue(item));
    }
    return list;
}

JsonObjectPtr object(const char *json) { return Json::parse(json).object(); }

QString encoded(const JsonValue &v) { return QString::fromUtf8(Json::encode(v)); }

class LocalStoreTest : public ::testing::Test {
protected:
    TempDataDir dir;
    FakeClock clock;
};

}

TEST_F(LocalStoreTest, EqualRewriteIsSkippedButALongTextIsWrittenEveryTime)
{
    const qint64 first = Ticks::fromLocal(clock.now());
    runTask(LocalStore::set("s:k", JsonValue(object(R"({"a":1,"b":[2.0,"x"]})"))));
    EXPECT_EQ(rowText("s:k"), R"({"a":1,"b":[2.0,"x"]})");
    // The clock moves only when advanced, so UpdatedAt tells which call wrote the row: the first
    // time means the second set was skipped, five seconds more means it was written.
    clock.advance(std::chrono::seconds(5));
    runTask(LocalStore::set("s:k", JsonValue(object(R"({"a":1,"b":[2.0,"x"]})"))));
    EXPECT_EQ(rowTime("s:k"), first) << "the same text is not written again";
    runTask(LocalStore::set("s:k", JsonValue(object(R"({"a":2})"))));
    EXPECT_EQ(rowTime("s:k"), Ticks::fromLocal(clock.now()));

    // For a limit of N this string has N characters and its JSON text at least N + 2. A text that
    // long is not skipped as equal, so the second set writes again.
    const QString longText(LocalStore::writtenTextLimit, QChar(0x0628));
    runTask(LocalStore::set("s:long", JsonValue(longText)));
    clock.advance(std::chrono::seconds(5));
    runTask(LocalStore::set("s:long", JsonValue(longText)));
    EXPECT_EQ(rowTime("s:long"), Ticks::fromLocal(clock.now())) << "its text, quotes included, is over the limit";
}

TEST_F(LocalStoreTest, AnAsideWriteIsReadBackFromTheFileSkipsAnEqualTextAndRaisesItsFailure)
{
    const qint64 first = Ticks::fromLocal(clock.now());
    runTask(LocalStore::setAside("s:k", JsonValue(items(2))));
    EXPECT_EQ(rowText("s:k"), encoded(JsonValue(items(2))));
    EXPECT_EQ(rowTime("s:k"), first);
    clock.advance(std::chrono::seconds(5));
    runTask(LocalStore::setAside("s:k", JsonValue(items(2))));
    EXPECT_EQ(rowTime("s:k"), first) << "the same text is not written again";
    runTask(LocalStore::setAside("s:k", JsonValue(items(3))));
    EXPECT_EQ(rowTime("s:k"), Ticks::fromLocal(clock.now()));
    LocalStore::close();
    EXPECT_EQ(encoded(runTask(LocalStore::get("s:k"))), encoded(JsonValue(items(3))));

    failWritesOf("s:failed");
    EXPECT_THROW(runTask(LocalStore::setAside("s:failed", JsonValue(items(2)))), SqliteError);
    EXPECT_EQ(rowText("s:failed"), "<none>");
}

TEST_F(LocalStoreTest, AWriteAskedForWhileAnAsideWriteOfTheKeyIsOutStaysInTheFile)
{
    runTask(LocalStore::db());
    // A QCoro task starts at once and runs to its first suspension, so this write is already out
    // when set is called. Its 300 rows give it a long text to write. The later call has to win
    // although the earlier task is awaited last.
    QCoro::Task<> aside = LocalStore::setAside("s:k", JsonValue(items(300)));
    runTask(LocalStore::set("s:k", JsonValue("newer")));
    runTask(std::move(aside));
    const QString stored = rowText("s:k");
    EXPECT_TRUE(stored == "\"newer\"") << qPrintable(stored.left(60));
    LocalStore::close();
    EXPECT_EQ(runTask(LocalStore::getString("s:k")), QString("newer"));
}

TEST_F(LocalStoreTest, AWriteWaitsForTheFileOnItsWorkerWhileTheEventLoopTurnsAndAReadOfTheKeyWaitsForIt)
{
    // Opened beforehand, since opening needs the file too and it is about to be held.
    runTask(LocalStore::db());
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(5);
    const FileHeldElsewhere held(LocalStore::filePath(), 300);
    // The false keeps no copy in memory, so the read started next cannot be answered from there
    // and has to wait for this write.
    QCoro::Task<> write = LocalStore::set("s:k", JsonValue("newer"), false);
    QCoro::Task<JsonValue> read = LocalStore::get("s:k");
    EXPECT_EQ(encoded(runTask(std::move(read))), "\"newer\"");
    runTask(std::move(write));
    // Twenty turns of a 5 ms timer take about 100 ms. Had the wait blocked this thread, the timer
    // could hardly have fired.
    EXPECT_GE(turns, 20) << "the event loop turned while the file was held";
    EXPECT_EQ(rowText("s:k"), "\"newer\"");
}

TEST_F(LocalStoreTest, ASentOperationsRowStaysOverAnEarlierWriteOfTheKeyStillOut)
{
    PendingOp op;
    op.scope = "s";
    op.kind = "visit";
    const qint64 sent = runTask(LocalStore::enqueue(op));
    const FileHeldElsewhere held(LocalStore::filePath(), 200);
    // The file is held, so this write is still out when the booking is asked for. The booking came
    // second, so its text must be the one that stays, whichever task is awaited first.
    QCoro::Task<> earlier = LocalStore::set("s:visit", JsonValue(object(R"({"State":"queued"})")));
    QCoro::Task<> booked = LocalStore::deleteOpAnd(sent, "s:visit", object(R"({"State":"sent"})"));
    runTask(std::move(booked));
    runTask(std::move(earlier));
    EXPECT_EQ(rowText("s:visit"), R"({"State":"sent"})");
    EXPECT_EQ(runTask(LocalStore::pendingCount("s")), 0);
}

TEST_F(LocalStoreTest, AnAsideWriteKeepsTheTextOfTheValueAsItWasWhenItsTurnCame)
{
    const JsonListPtr list = items(3);
    // Taken as text, because the loop below changes the very rows that the list shares with the
    // pending write.
    const QString before = encoded(JsonValue(list));
    runTask(LocalStore::db());
    QCoro::Task<> aside = LocalStore::setAside("s:k", JsonValue(list));
    // A reader on this thread changes the shared rows in place while the write is out.
    for (const JsonValue &row : *list)
        row.object()->insert("Seen", true);
    runTask(std::move(aside));
    EXPECT_EQ(rowText("s:k"), before);
}

TEST_F(LocalStoreTest, HotReadersShareTheValueAndCloseRereadsTheFile)
{
    auto obj = object(R"({"n":1})");
    runTask(LocalStore::set("s:k", JsonValue(obj)));
    const JsonObjectPtr read = runTask(LocalStore::getMap("s:k"));
    EXPECT_EQ(read.get(), obj.get());
    // Changes the shared object only: the next get sees 2 while the row still says 1, and the
    // change is lost with close().
    read->insert("n", 2);
    EXPECT_EQ(runTask(LocalStore::get("s:k")).object()->value(u"n").integer(), 2);
    LocalStore::close();
    const JsonObjectPtr fromFile = runTask(LocalStore::getMap("s:k"));
    EXPECT_NE(fromFile.get(), obj.get());
    EXPECT_EQ(fromFile->value(u"n").integer(), 1);
}

TEST_F(LocalStoreTest, WriteWithoutMemoryCopyDropsTheStaleOne)
{
    runTask(LocalStore::set("s:k", JsonValue("old")));
    runTask(LocalStore::set("s:k", JsonValue("new"), false));
    EXPECT_EQ(runTask(LocalStore::getString("s:k")), QString("new"));

    runTask(LocalStore::setChunked("s:list", items(3)));
    runTask(LocalStore::setChunked("s:list", items(1), {}, false));
    EXPECT_EQ(runTask(LocalStore::getList("s:list"))->size(), 1u);
}

TEST_F(LocalStoreTest, ReadsOfMissingEmptyAndUndecodableRows)
{
    putRow("s:bad", "{not json");
    putRow("s:empty", "");
    putRow("s:list", "[1,2]");
    conn().exec(R"(INSERT INTO "KvRow" ("Key") VALUES ('s:null'))");
    for (const char *key : {"s:none", "s:bad", "s:empty", "s:null"}) {
        EXPECT_TRUE(runTask(LocalStore::get(key)).isNull()) << key;
        EXPECT_FALSE(runTask(LocalStore::getList(key))) << key;
    }
    EXPECT_FALSE(runTask(LocalStore::getMap("s:list")));
    EXPECT_FALSE(runTask(LocalStore::getString("s:list")).has_value());
    EXPECT_EQ(encoded(JsonValue(runTask(LocalStore::getList("s:list")))), "[1,2]") << "a plain list reads as a list";
}

TEST_F(LocalStoreTest, ChunkedListOf650)
{
    runTask(LocalStore::setChunked("s:items", items(650), {}, false));
    // The head row holds the number of chunks and the generation g; chunk i sits under key#g#i.
    // With 300 items to a chunk, 650 make 300, 300 and 50 at indexes 0 to 2.
    EXPECT_EQ(rowText("s:items"), R"({"__chunks":3,"g":1})");
    const auto chunk = [](int i) { return Json::parse(rowText("s:items#1#" + QString::number(i)).toUtf8()).list(); };
    EXPECT_EQ(chunk(0)->size(), 300u);
    EXPECT_EQ(chunk(1)->size(), 300u);
    EXPECT_EQ(chunk(2)->size(), 50u);
    EXPECT_EQ(rowText("s:items#1#3"), "<none>");

    const JsonListPtr back = runTask(LocalStore::getList("s:items", false));
    ASSERT_EQ(back->size(), 650u);
    EXPECT_EQ(encoded(JsonValue(back)), encoded(JsonValue(items(650))));
}

TEST_F(LocalStoreTest, RewriteLeavesOnlyTheNewGeneration)
{
    runTask(LocalStore::setChunked("s:items", items(650), {}, false));
    runTask(LocalStore::setChunked("s:items", items(301, 1000), {}, false));
    EXPECT_EQ(allKeys(), QStringList({"s:items", "s:items#2#0", "s:items#2#1"}));
    EXPECT_EQ(runTask(LocalStore::getList("s:items", false))->at(0).object()->value(u"Mid").integer(), 1000);

    // After g 1000000 the count starts at 1 again. The planted head names no chunks, yet the two
    // rows of generation 2 must go as well, so the clean-up cannot rely on what the head says.
    putRow("s:items", R"({"__chunks":0,"g":1000000})");
    runTask(LocalStore::setChunked("s:items", items(2), {}, false));
    EXPECT_EQ(rowText("s:items"), R"({"__chunks":1,"g":1})");
    EXPECT_EQ(allKeys(), QStringList({"s:items", "s:items#1#0"}));
}

TEST_F(LocalStoreTest, GenerationStartsAtOneOverRowsThatAreNoHead)
{
    // In turn a plain list, broken JSON, a head without g and a string: none gives a generation to
    // count on from, so g is 1.
    for (const char *old : {R"([1,2])", R"({"__chunks":x)", R"({"__chunks":2})", R"("text")"}) {
        putRow("s:l", old);
        runTask(LocalStore::setChunked("s:l", items(1), {}, false));
        EXPECT_EQ(rowText("s:l"), R"({"__chunks":1,"g":1})") << old;
    }
}

// Wildcards in a user name must not reach another user's rows.
TEST_F(LocalStoreTest, ScopesWithWildcardCharactersStayApart)
{
    struct Case {
        const char *mine;
        const char *theirs;
    } cases[] = {{"demo:ali_m", "demo:alixm"}, {"demo:a%", "demo:abc"}, {"demo:a\\", "demo:a\\b"}};
    for (const Case &c : cases) {
        const QString mine = QString(c.mine) + ":items";
        const QString theirs = QString(c.theirs) + ":items";
        runTask(LocalStore::setChunked(theirs, items(2), {}, false));
        runTask(LocalStore::setChunked(mine, items(2), {}, false));
        // The second write has an old generation to remove. Used unescaped in a LIKE pattern,
        // demo:ali_m:items#% would match demo:alixm:items#1#0 and delete the other user's chunk.
        // The three cases cover _, % and the backslash, the usual escape character.
        runTask(LocalStore::setChunked(mine, items(2), {}, false));
        EXPECT_EQ(runTask(LocalStore::getList(theirs, false))->size(), 2u) << c.mine;
        EXPECT_EQ(runTask(LocalStore::keys(QString(c.mine) + ":")), QStringList({mine})) << c.mine;
    }
}

TEST_F(LocalStoreTest, EmptyListMissingChunkAndKeys)
{
    runTask(LocalStore::setChunked("s:empty", JsonList::create()));
    // An empty list still gets a head, which is how it differs from a missing one: getList gives
    // an empty list here and a null pointer when there is no row.
    EXPECT_EQ(rowText("s:empty"), R"({"__chunks":0,"g":1})");
    LocalStore::close();
    const JsonListPtr empty = runTask(LocalStore::getList("s:empty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    runTask(LocalStore::setChunked("s:two", items(400)));
    conn().exec(R"(DELETE FROM "KvRow" WHERE "Key" = 's:two#1#1')");
    EXPECT_EQ(runTask(LocalStore::getList("s:two"))->size(), 400u) << "answered from memory";
    // The 400 items lie in two chunks and the second is gone. The whole list is refused instead of
    // returning the first 300.
    EXPECT_FALSE(runTask(LocalStore::getList("s:two", false)));
    putRow("s:two#1#1", R"({"not":"a list"})");
    EXPECT_FALSE(runTask(LocalStore::getList("s:two", false)));

    runTask(LocalStore::set("S:plain", JsonValue(1)));
    runTask(LocalStore::set("other:plain", JsonValue(1)));
    QStringList keys = runTask(LocalStore::keys("s:"));
    keys.sort();
    EXPECT_EQ(keys, QStringList({"S:plain", "s:empty", "s:two"})) << "letters match without regard to case";
}

TEST_F(LocalStoreTest, AlsoRowsAreWrittenWithTheListAndKeptInMemory)
{
    runTask(LocalStore::set("s:stamp", JsonValue("old")));
    runTask(LocalStore::set("s:gone", JsonValue("old")));
    runTask(LocalStore::setChunked("s:items", items(2), {{"s:stamp", JsonValue("2026")}, {"s:gone", JsonValue()}}, false));
    EXPECT_EQ(rowText("s:stamp"), R"("2026")");
    EXPECT_EQ(rowText("s:gone"), "null");
    EXPECT_EQ(runTask(LocalStore::getString("s:stamp")), QString("2026"));
    EXPECT_TRUE(runTask(LocalStore::get("s:gone")).isNull());
    clock.advance(std::chrono::seconds(5));
    // The first set recorded "old", then the list write stored "2026". A record still saying "old"
    // would make this call look like an equal rewrite and skip it.
    runTask(LocalStore::set("s:stamp", JsonValue("old")));
    EXPECT_EQ(rowText("s:stamp"), R"("old")") << "the written-text map forgot the old text";
}

TEST_F(LocalStoreTest, FailedChunkedWriteKeepsTheOldList)
{
    runTask(LocalStore::setChunked("s:items", items(3)));
    failWritesOf("s:items");
    // The rows of a list are written as one transaction: the trigger stops only the head, yet no
    // chunk of the 700 items may stay.
    EXPECT_THROW(runTask(LocalStore::setChunked("s:items", items(700))), SqliteError);
    EXPECT_EQ(allKeys(), QStringList({"s:items", "s:items#1#0"}));
    EXPECT_EQ(runTask(LocalStore::getList("s:items"))->size(), 3u) << "memory does not answer with the unsaved list";
}

// A list stored from its chunks' texts reads back as that list, from the file: the list held in
// memory before is let go of. A failed write keeps the old list, as with objects.
TEST_F(LocalStoreTest, ChunkTextsAreStoredAsTheListTheyHold)
{
    runTask(LocalStore::setChunked("s:items", items(3)));
    // Items 0 to 299 and 300 to 349, so joining the two texts in order gives items(350). Each text
    // becomes one chunk row.
    const QList<QByteArray> texts{Json::encode(JsonValue(items(300))), Json::encode(JsonValue(items(50, 300)))};
    runTask(LocalStore::setChunkedTexts("s:items", texts, {{"s:stamp", JsonValue("2026")}}));
    EXPECT_EQ(rowText("s:items"), R"({"__chunks":2,"g":2})");
    EXPECT_EQ(allKeys(), QStringList({"s:items", "s:items#2#0", "s:items#2#1", "s:stamp"}));
    EXPECT_TRUE(LocalStore::peek("s:items").isNull()) << "the list of three is no longer held";
    EXPECT_EQ(encoded(JsonValue(runTask(LocalStore::getList("s:items")))), encoded(JsonValue(items(350))));
    EXPECT_EQ(runTask(LocalStore::getString("s:stamp")), QString("2026"));

    failWritesOf("s:items");
    EXPECT_THROW(runTask(LocalStore::setChunkedTexts("s:items", {texts[1]})), SqliteError);
    EXPECT_EQ(runTask(LocalStore::getList("s:items", false))->size(), 350u);
}

TEST_F(LocalStoreTest, DeleteOpAndBooksBothOrNeither)
{
    PendingOp op;
    op.scope = "s";
    op.kind = "invoice";
    const qint64 kept = runTask(LocalStore::enqueue(op));
    const qint64 sent = runTask(LocalStore::enqueue(op));
    runTask(LocalStore::set("s:pushed", JsonValue(object(R"({"1":5})"))));

    failWritesOf("s:pushed");
    // Removing the operation and writing the row share a transaction. With the row's write
    // stopped, both operations must still be queued, and file and memory both keep the old map.
    EXPECT_THROW(runTask(LocalStore::deleteOpAnd(sent, "s:pushed", object(R"({"1":5,"2":7})"))), SqliteError);
    EXPECT_EQ(runTask(LocalStore::pendingCount("s")), 2);
    EXPECT_EQ(rowText("s:pushed"), R"({"1":5})");
    EXPECT_EQ(encoded(runTask(LocalStore::get("s:pushed"))), R"({"1":5})");

    conn().exec(R"(DROP TRIGGER "injected")");
    auto booked = object(R"({"1":5,"2":7})");
    runTask(LocalStore::deleteOpAnd(sent, "s:pushed", booked));
    const QList<PendingOp> left = runTask(LocalStore::pending("s"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].id, kept);
    EXPECT_EQ(rowText("s:pushed"), R"({"1":5,"2":7})");
    EXPECT_EQ(runTask(LocalStore::getMap("s:pushed")).get(), booked.get());
    runTask(LocalStore::set("s:pushed", JsonValue(object(R"({"1":5})"))));
    EXPECT_EQ(rowText("s:pushed"), R"({"1":5})") << "the written-text map forgot the replaced text";
}

TEST_F(LocalStoreTest, CallsWaitWhileTheStoreIsHeld)
{
    runTask(LocalStore::set("s:k", JsonValue(1)));
    LocalStore::hold();
    bool done = false;
    // The flag comes in as a parameter, not a capture: the lambda object dies at the end of this
    // statement, while parameters are copied into the coroutine frame and live on across the
    // co_await.
    auto waiting = [](bool *flag) -> QCoro::Task<> {
        co_await LocalStore::set("s:k", JsonValue(2));
        *flag = true;
    }(&done);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    {
        // Uses its own connection, because rowText goes through LocalStore::db() and the store is
        // held. The block ends it before release().
        SqlConn other(LocalStore::filePath(), SqlConn::Mode::ReadOnly);
        SqlStmt row = other.prepare(R"(SELECT "Json" FROM "KvRow" WHERE "Key" = 's:k')");
        ASSERT_TRUE(row.step());
        EXPECT_EQ(row.text("Json"), "1");
    }
    LocalStore::release();
    EXPECT_TRUE(test_support::waitUntil([&] { return done; }));
    EXPECT_EQ(rowText("s:k"), "2");
}
