// Parsing a catalogue page of 1,000 items and reading every field of every
// item: into our own JSON nodes through Js and the item model, beside
// RapidJSON's own DOM and QJsonDocument over the same bytes.
#include "net/Js.h"
#include "net/PosItem.h"

#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// The order matters: the readers below pick numbers by the positions 0 to 2 and 9 to 14, and texts
// by 3 to 8. A key moved or put in between would be read as the wrong kind and count as nothing.
const char *const kKeys[] = {"GetMID", "GetUID", "GetClassTax", "GetNum", "GetCode", "GetANa", "GetENa",
                             "GetUnitName", "GetFoto", "GetPrice", "GetSalePrice", "GetMatBalance",
                             "GetTaxRateLn", "GetCu", "GetUnit"};

QByteArray cataloguePage(int items)
{
    QByteArray out = R"({"ok":true,"Total":)" + QByteArray::number(items) + R"(,"Items":[)";
    for (int k = 0; k < items; ++k) {
        // The comma goes before every item but the first, so the array stays valid JSON for any
        // count, none included.
        if (k)
            out += ',';
        // Each arg() fills the lowest marker left, so the calls must keep the order of the
        // numbers. %1 stands in three places, which puts the id into both names as well. Item 1
        // gets id 10001, unit 2, both prices 2.00 and a balance of 3. Every fifth balance is 12.5,
        // so whole and decimal numbers are mixed in one field.
        out += QStringLiteral(R"({"GetMID":%1,"GetUID":%2,"GetClassTax":%3,"GetNum":"%4","GetCode":"629%5",)"
                              R"("GetANa":"صنف رقم %1 عبوة كرتون","GetENa":"Item number %1 carton pack",)"
                              R"("GetUnitName":"%6","GetFoto":null,"GetPrice":%7,"GetSalePrice":%8,)"
                              R"("GetMatBalance":%9,"GetTaxRateLn":15.0,"GetCu":%10,"GetUnit":%11})")
                   .arg(10000 + k)
                   .arg(k % 7 + 1)
                   .arg(k % 3)
                   .arg(100000 + k)
                   .arg(1000000000 + k * 37)
                   .arg(k % 2 ? QStringLiteral("كرتون") : QStringLiteral("حبة"))
                   .arg(QString::number(1.25 + k * 0.75, 'f', 2))
                   .arg(QString::number(1.5 + k * 0.5, 'f', 2))
                   .arg(k % 5 ? QString::number(k * 3) : QStringLiteral("12.5"))
                   .arg(k % 2 ? 12 : 1)
                   .arg(k % 2 + 1)
                   .toUtf8();
    }
    out += "]}";
    return out;
}

const QByteArray &page()
{
    // Made at the first call and shared from then on. The benchmarks ask for it before their
    // loops, so making it is not timed and all of them parse the same bytes.
    static const QByteArray bytes = cataloguePage(1000);
    return bytes;
}

void ourNodes(benchmark::State &state)
{
    const QByteArray &bytes = page();
    for (auto _ : state) {
        const Js reply = Js::parse(bytes);
        double sum = 0;
        qint64 ids = 0;
        qsizetype chars = 0;
        for (const Js &view : reply.list(u"Items")) {
            const PosItem item(view);
            ids += item.getMID() + item.getUID() + item.getClassTax();
            // These texts are read without a check because the page gives every item a value for
            // them. The photo is null throughout, so it alone needs a fallback.
            chars += item.getNum()->size() + item.getCode()->size() + item.getANa()->size() + item.getENa()->size()
                + item.getUnitName()->size() + item.getFoto().value_or(QString()).size();
            sum += item.getPrice() + item.getSalePrice() + item.getMatBalance() + item.getTaxRateLn() + item.getCu()
                + item.getUnit();
        }
        // The totals are handed over so that the compiler cannot drop the reads that made them.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(ids);
        benchmark::DoNotOptimize(chars);
    }
    // Gives the result as bytes per second too, with the page's size counted once per iteration.
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

double rapidNumber(const rapidjson::Value &item, const char *key)
{
    // The key is looked up once and the member found is used for both the check and the value. A
    // missing key or another type counts as 0, and whole numbers are taken as doubles.
    const auto member = item.FindMember(key);
    return member != item.MemberEnd() && member->value.IsNumber() ? member->value.GetDouble() : 0.0;
}

qsizetype rapidText(const rapidjson::Value &item, const char *key)
{
    const auto member = item.FindMember(key);
    // The length is in UTF-8 bytes, while QString counts UTF-16 units, so the character totals of
    // the benchmarks differ for the Arabic names. A null photo adds 0.
    return member != item.MemberEnd() && member->value.IsString() ? qsizetype(member->value.GetStringLength()) : 0;
}

void rapidjsonDom(benchmark::State &state)
{
    const QByteArray &bytes = page();
    for (auto _ : state) {
        rapidjson::Document doc;
        // RapidJSON's default number parsing may be off in the last digits; this flag asks for
        // exactly rounded doubles at some cost in speed. The text is not parsed in place, so the
        // shared page stays as it was.
        doc.Parse<rapidjson::kParseFullPrecisionFlag>(bytes.constData(), size_t(bytes.size()));
        double sum = 0;
        qsizetype chars = 0;
        for (const rapidjson::Value &item : doc["Items"].GetArray()) {
            for (int k : {0, 1, 2, 9, 10, 11, 12, 13, 14})
                sum += rapidNumber(item, kKeys[k]);
            for (int k : {3, 4, 5, 6, 7, 8})
                chars += rapidText(item, kKeys[k]);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void qtJsonDocument(benchmark::State &state)
{
    const QByteArray &bytes = page();
    // The keys become QStrings before the loop, so their conversion is not charged to Qt's reader.
    QList<QString> keys;
    for (const char *key : kKeys)
        keys.append(QString::fromLatin1(key));
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        double sum = 0;
        qsizetype chars = 0;
        // Kept as a const array, so walking it does not detach a copy.
        const QJsonArray items = doc.object().value(u"Items").toArray();
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            for (int k : {0, 1, 2, 9, 10, 11, 12, 13, 14})
                sum += item.value(keys[k]).toDouble();
            // A null photo turns into an empty string and adds nothing.
            for (int k : {3, 4, 5, 6, 7, 8})
                chars += item.value(keys[k]).toString().size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

// The parse alone, to tell the reading apart from the building of the nodes.
void ourParseOnly(benchmark::State &state)
{
    const QByteArray &bytes = page();
    for (auto _ : state) {
        // No views and no items are made here, so the time this saves against ourNodes is what the
        // reading costs. Freeing the nodes at the end of the iteration is still counted.
        const JsonValue value = Json::parse(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void rapidjsonParseOnly(benchmark::State &state)
{
    const QByteArray &bytes = page();
    for (auto _ : state) {
        rapidjson::Document doc;
        // Parsed with the same flag as in rapidjsonDom, so that the difference between the two is
        // the reading alone.
        doc.Parse<rapidjson::kParseFullPrecisionFlag>(bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(ourNodes)->Name("CataloguePage/OurNodesThroughJs")->Unit(benchmark::kMicrosecond);
BENCHMARK(rapidjsonDom)->Name("CataloguePage/RapidJsonDom")->Unit(benchmark::kMicrosecond);
BENCHMARK(qtJsonDocument)->Name("CataloguePage/QJsonDocument")->Unit(benchmark::kMicrosecond);
// The shared part of the name lets a filter on "ParseOnly" run just these two.
BENCHMARK(ourParseOnly)->Name("CataloguePage/ParseOnly/OurNodes")->Unit(benchmark::kMicrosecond);
BENCHMARK(rapidjsonParseOnly)->Name("CataloguePage/ParseOnly/RapidJsonDom")->Unit(benchmark::kMicrosecond);

// The macro supplies main, and no Qt application object is made for these benchmarks.
BENCHMARK_MAIN();
