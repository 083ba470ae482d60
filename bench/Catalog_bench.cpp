// A catalogue of 100,000 items: loaded from the device's cache into memory,
// beside the same bytes read with plain sqlite3; and searched once per
// keystroke while a six-letter word is typed, beside a naive substring scan.
#include "GeneratedCatalogue.h"
#include "data/Data.h"
#include "core/Clock.h"
#include "core/L.h"
#include "data/CatalogIndex.h"
#include "data/CatalogNames.h"
#include "data/LocalStore.h"
#include "net/Json.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using test_support::runTask;

namespace {

using bench_catalogue::catalogue;
using bench_catalogue::itemCount;
// The start of "Basmati Rice" in the generated catalogue, so each prefix of it finds something.
// The search benchmarks take left(n) of it for n from 1 to 6, as "b", "ba" and so on up to the
// whole word.
const QString typed = QStringLiteral("basmat");

// A signed-in session with the catalogue stored under its scope.
struct Stored {
    // Declared first, so the folder is there before anything is stored and goes last, after the
    // other members.
    test_support::TempDataDir dir;
    QString key;
    // The sign-in comes before the key is made, because the key is to belong to the signed-in
    // session. The benchmarks then load by the same key the catalogue was stored under.
    Stored()
    {
        AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true,"User":{"Uid":1}})")), "demo", "ali", false);
        key = Data::k(QStringLiteral("catalog:1:1:0"));
        runTask(LocalStore::setChunked(key, catalogue(), {}, false));
    }
};

QList<PosItem> itemsOf(const JsonListPtr &list)
{
    // Entries that are not objects are passed over, so the reserved size is an upper bound and the
    // result can be shorter than the list.
    QList<PosItem> items;
    items.reserve(qsizetype(list->size()));
    for (const JsonValue &value : *list)
        if (value.isObject())
            items.append(PosItem(Js(value.object())));
    return items;
}

// Dropping a loaded catalogue costs about as much as parsing it (a million small blocks go
// back to the allocator); it is timed apart from the loads on both sides. Answers milliseconds.
template <typename Loaded>
double release(benchmark::State &state, Loaded &loaded)
{
    // Called from inside a timed loop, so the clock is stopped around the drop and the drop is
    // measured with a timer of its own. Assigning an empty value here also leaves nothing for the
    // variable's destructor to free once the clock runs again.
    state.PauseTiming();
    QElapsedTimer timer;
    timer.start();
    loaded = {};
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    state.ResumeTiming();
    return ms;
}

void BM_LoadThroughTheStore(benchmark::State &state)
{
    Stored stored;
    double releaseMs = 0;
    for (auto _ : state) {
        // The list from the store is a temporary of this statement, so letting go of it counts as
        // part of the load. Only the items are left for release() to time.
        QList<PosItem> items = itemsOf(runTask(LocalStore::getList(stored.key, false)));
        benchmark::DoNotOptimize(items.size());
        releaseMs = release(state, items);
    }
    // The figure of the last iteration, not a mean over all of them.
    state.counters["releaseMs"] = releaseMs;
}

// The head row names the chunk rows; each is read as bytes.
QList<QByteArray> readPlain(sqlite3 *db, const QString &key, bool parse, QList<JsonValue> *parsed)
{
    QList<QByteArray> texts;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, R"(SELECT "Json" FROM "KvRow" WHERE "Key" = ?)", -1, &stmt, nullptr);
    // One prepared statement serves the head and all chunks. The bytes are copied out before the
    // reset, since SQLite's column pointer does not outlive it, and SQLITE_TRANSIENT has SQLite
    // keep its own copy of the key, which ends with this call. A key without a row gives empty
    // bytes.
    auto read = [&](const QString &k) {
        const QByteArray utf8 = k.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        QByteArray text;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            text = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        sqlite3_reset(stmt);
        return text;
    };
    const JsonObjectPtr head = Json::parse(read(key)).object();
    // The head carries the number of chunks and their generation, and both go into the chunk keys.
    // With 2 chunks of generation 5, the rows read are key#5#0 and key#5#1.
    const qint64 chunks = head->value(u"__chunks").integer(), generation = head->value(u"g").integer();
    for (qint64 i = 0; i < chunks; ++i) {
        texts << read(key + '#' + QString::number(generation) + '#' + QString::number(i));
        // Each chunk is parsed as a JSON document of its own, so the texts need no joining first.
        // The caller's list stays untouched when only the bytes are wanted.
        if (parse)
            parsed->append(Json::parse(texts.last()));
    }
    sqlite3_finalize(stmt);
    return texts;
}

void plainRead(benchmark::State &state, bool parse)
{
    Stored stored;
    sqlite3 *db = nullptr;
    // A read-only connection apart from the store's own, opened after Stored has written the
    // catalogue and before the timing starts.
    sqlite3_open_v2(LocalStore::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 bytes = 0;
    double releaseMs = 0;
    for (auto _ : state) {
        QList<JsonValue> parsed;
        QList<QByteArray> texts = readPlain(db, stored.key, parse, &parsed);
        // Begun again in each iteration, so the counter gives the bytes of one pass and not their
        // sum over the run.
        bytes = 0;
        for (const QByteArray &t : texts)
            bytes += t.size();
        benchmark::DoNotOptimize(parsed.size());
        // Without parsing the second list is empty, and the figure is then the cost of the texts
        // alone.
        releaseMs = release(state, texts) + release(state, parsed);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["releaseMs"] = releaseMs;
    sqlite3_close(db);
}

void BM_SameBytesPlainSqlite(benchmark::State &state) { plainRead(state, false); }
void BM_SameBytesPlainSqliteAndJsonParse(benchmark::State &state) { plainRead(state, true); }

// The point of sale's road: the catalogue in memory, searched on every keystroke.
struct Hot : Stored {
    Hot()
    {
        // Stored's constructor has finished by now, so the session and the key are ready. List,
        // key and time are set together to stand for a catalogue already loaded, which keeps the
        // load out of the searches' figures.
        Data::_catalogHot = itemsOf(runTask(LocalStore::getList(key, false)));
        Data::_catalogHotKey = AppSession::scope() + "|1|1|1";
        Data::_catalogHotUtc = Clock::utcNow();
    }
};

void BM_FirstSearchPreparesTheTexts(benchmark::State &state)
{
    Hot hot;
    for (auto _ : state) {
        // Drops the prepared index inside the timed part, so every iteration pays for making it
        // again and not just the first.
        CatalogIndex::resetForTest();
        benchmark::DoNotOptimize(runTask(Data::posCatalog(typed.left(1), 0, 1, 1, false)).size());
    }
}

void BM_KeystrokeSearch(benchmark::State &state)
{
    Hot hot;
    // A search ahead of the loop, so that the preparing measured in the benchmark above does not
    // fall into the first timed keystroke.
    runTask(Data::posCatalog(QStringLiteral("x"), 0, 1, 1, false));
    const QString term = typed.left(state.range(0));
    qsizetype found = 0;
    for (auto _ : state) {
        found = runTask(Data::posCatalog(term, 0, 1, 1, false)).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

// What a change of language costs a catalogue in memory: every item's names are reordered once.
void BM_NamesFollowAChangeOfLanguage(benchmark::State &state)
{
    Stored stored;
    // Loaded once and kept, together with the mark, through all iterations, so only the fitting of
    // the names is timed.
    const QList<PosItem> items = itemsOf(runTask(LocalStore::getList(stored.key, false)));
    CatalogNames::Mark mark;
    bool english = false;
    for (auto _ : state) {
        state.PauseTiming();
        // The language has to differ from the last iteration's, or there would be no change to
        // follow. The switch itself is made with the clock stopped.
        english = !english;
        runTask(L::setLang(english ? QStringLiteral("en") : QStringLiteral("ar")));
        state.ResumeTiming();
        CatalogNames::fit(items, mark);
    }
}

void BM_KeystrokeNaiveScan(benchmark::State &state)
{
    const JsonListPtr list = catalogue();
    // The names are taken out of the JSON before the loop, so the scan is charged for comparing
    // text and not for looking up fields.
    QStringList ar, en;
    for (const JsonValue &v : *list) {
        ar << v.object()->value(u"GetANa").text();
        en << v.object()->value(u"GetENa").text();
    }
    const QString term = typed.left(state.range(0));
    qsizetype found = 0;
    for (auto _ : state) {
        QList<qsizetype> hits;
        // The Arabic names hold no Latin letters, so for these terms the English name is searched
        // too in every row. From "ba" onwards only the Basmati items match, one in 18, which makes
        // 5,556 hits.
        for (qsizetype i = 0; i < ar.size(); ++i)
            if (ar[i].contains(term, Qt::CaseInsensitive) || en[i].contains(term, Qt::CaseInsensitive))
                hits << i;
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

}

BENCHMARK(BM_LoadThroughTheStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameBytesPlainSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameBytesPlainSqliteAndJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSearchPreparesTheTexts)->Unit(benchmark::kMillisecond);
// One run for each prefix length, the same six as the naive scan below, so the two can be compared
// length by length.
BENCHMARK(BM_KeystrokeSearch)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesFollowAChangeOfLanguage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeNaiveScan)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt takes its own options out of the arguments first, and the benchmark library then reads
    // what is left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
