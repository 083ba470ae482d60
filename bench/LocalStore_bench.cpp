// A chunked catalogue of 50,000 items stored and read back through the local
// store, beside the same bytes through plain prepared statements.
#include "data/LocalStore.h"
#include "data/SqlTxn.h"
#include "net/Json.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using test_support::runTask;

namespace {

// Builds one repeatable item list and pushes it through three timed round trips, two of which go
// around the store. chunkTexts() cuts the list at the store's own chunk size, so writePlain() and
// readPlain() handle texts split as LocalStore::chunkSize dictates. Each benchmark first makes its
// own temporary data folder, then prepares its input, and times only what stands inside the state
// loop.
constexpr int itemCount = 50000;

JsonListPtr catalogue()
{
    auto list = JsonList::create();
    list->reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        auto item = JsonObject::create();
        item->insert("Mid", i + 1);
        // Padded to six digits: i = 0 gives IT-000001 and the last item gives IT-050000.
        item->insert("Num", QString("IT-%1").arg(i + 1, 6, 10, QChar('0')));
        item->insert("Name", QString("صنف تجريبي رقم %1").arg(i + 1));
        item->insert("NameE", QString("Sample item %1").arg(i + 1));
        item->insert("UnitName", "كرتون");
        item->insert("UnitId", 1 + i % 3);
        item->insert("Factor", 12.0);
        item->insert("Price1", 10.5 + i % 100);
        item->insert("Price2", 9.75 + i % 100);
        item->insert("Price3", 9.0 + i % 100);
        item->insert("Balance", double(i % 250));
        item->insert("Tax", 15.0);
        // Seven fixed digits and six padded ones make 13, from 6281000000000 to 6281000049999,
        // with no repeats.
        item->insert("Barcode", QString("6281000%1").arg(i, 6, 10, QChar('0')));
        item->insert("GroupId", i % 40);
        item->insert("Active", true);
        list->push_back(JsonValue(item));
    }
    return list;
}

// An empty list yields no texts. The last chunk takes what is left: with chunks of 20,000, the
// 50,000 items would split into 20,000, 20,000 and 10,000.
QList<QByteArray> chunkTexts(const JsonListPtr &items)
{
    QList<QByteArray> texts;
    for (size_t start = 0; start < items->size(); start += LocalStore::chunkSize) {
        const size_t end = std::min(items->size(), start + LocalStore::chunkSize);
        auto chunk = std::make_shared<JsonList>(items->begin() + qsizetype(start), items->begin() + qsizetype(end));
        texts << Json::encode(JsonValue(chunk));
    }
    return texts;
}

// KvRow must exist already. The keys plain#0, plain#1 and so on are the same on each call, so
// later iterations replace rows instead of growing the table.
void writePlain(SqlConn &conn, const QList<QByteArray> &texts)
{
    SqlTxn txn(conn);
    SqlStmt stmt = conn.prepare(R"(INSERT OR REPLACE INTO "KvRow" ("Key","Json","UpdatedAt") VALUES (?,?,?))");
    for (qsizetype i = 0; i < texts.size(); ++i) {
        stmt.bind(1, QString("plain#%1").arg(i)).bindUtf8(2, texts[i]).bind(3, qint64(0));
        stmt.run();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        stmt.reset();
    }
    txn.commit();
}

QList<QByteArray> readPlain(SqlConn &conn, qsizetype count)
{
    QList<QByteArray> texts;
    SqlStmt stmt = conn.prepare(R"(SELECT "Json" FROM "KvRow" WHERE "Key" = ?)");
    for (qsizetype i = 0; i < count; ++i) {
        stmt.bind(1, QString("plain#%1").arg(i));
        // A key without a row is skipped, so the result can be shorter than count.
        if (stmt.step())
            texts << stmt.utf8(0);
        stmt.reset();
    }
    return texts;
}

void BM_ChunkedListThroughTheStore(benchmark::State &state)
{
    test_support::TempDataDir dir;
    const JsonListPtr items = catalogue();
    qint64 bytes = 0;
    for (const QByteArray &text : chunkTexts(items))
        bytes += text.size();
    for (auto _ : state) {
        runTask(LocalStore::setChunked("demo:ali:items", items, {}, false));
        const JsonListPtr back = runTask(LocalStore::getList("demo:ali:items", false));
        benchmark::DoNotOptimize(back->size());
    }
    state.counters["bytes"] = double(bytes);
}

void BM_SameBytesPlainStatements(benchmark::State &state)
{
    test_support::TempDataDir dir;
    // Encoded once before the loop, so the timing covers the SQL work without JSON.
    const QList<QByteArray> texts = chunkTexts(catalogue());
    auto db = runTask(LocalStore::db());
    for (auto _ : state) {
        writePlain(db->conn(), texts);
        benchmark::DoNotOptimize(readPlain(db->conn(), texts.size()).size());
    }
}

// The plain statements again, with the same JSON encoding and decoding the
// store does, to show what the store itself adds.
void BM_SameBytesPlainStatementsWithJson(benchmark::State &state)
{
    test_support::TempDataDir dir;
    const JsonListPtr items = catalogue();
    auto db = runTask(LocalStore::db());
    for (auto _ : state) {
        // Encoding sits inside the loop here, unlike in the benchmark above, so it is timed.
        const QList<QByteArray> texts = chunkTexts(items);
        writePlain(db->conn(), texts);
        auto back = JsonList::create();
        for (const QByteArray &text : readPlain(db->conn(), texts.size())) {
            // Kept in a variable so that both iterators below come from one parsed list, which
            // stays alive during the insert.
            const JsonValue chunk = Json::parse(text);
            back->insert(back->end(), chunk.list()->begin(), chunk.list()->end());
        }
        benchmark::DoNotOptimize(back->size());
    }
}

}

BENCHMARK(BM_ChunkedListThroughTheStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameBytesPlainStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameBytesPlainStatementsWithJson)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt keeps a reference to argc, so it must live as long as the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
