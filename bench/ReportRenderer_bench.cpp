// Rendering time of report designs against the number of document lines. The
// 100-line run is the baseline; the complexity fit shows whether time grows
// linearly (it must: paging, bands and aggregates are all one pass per sheet).
#include "print/PrintDesign.h"
#include "print/ReportRenderer.h"
#include "print/TextFields.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

// Renders an invoice of n generated lines through ReportRenderer::render and fits the times
// against n. header() and lines() make the data as text, and renderDocument() prepares it before
// the timed loop, so the loop holds the rendering alone. This layout is the base design; the two
// variants are cut from it by replacing one element's exact text. An edit to the page footer field
// or the detail formula here must be repeated in the matching search text below, since a replace
// that finds nothing leaves the base design unchanged.
const char *invoiceLayout = R"j({"bands":{
    "reportHeader":{"height":40},"columnHeader":{"height":7},"detail":{"height":6},
    "reportFooter":{"height":30},"pageFooter":{"height":8}},
  "elements":[
    {"band":"reportHeader","type":"field","binding":"seller.Name","x":0,"y":0,"w":120,"h":10,"font":{"size":16,"bold":true}},
    {"band":"reportHeader","type":"field","binding":"doc.INum","prefix":"No. ","x":0,"y":12,"w":60,"h":6},
    {"band":"reportHeader","type":"field","binding":"doc.IDate","format":"dd/MM/yyyy","x":60,"y":12,"w":40,"h":6},
    {"band":"reportHeader","type":"qr","binding":"doc.INum","x":160,"y":0,"w":30,"h":30},
    {"band":"columnHeader","type":"label","text":"Item","x":10,"y":0,"w":100,"h":7,"border":true},
    {"band":"columnHeader","type":"label","text":"Total","x":160,"y":0,"w":30,"h":7,"border":true},
    {"band":"detail","type":"field","binding":"line.Row","x":0,"y":0,"w":10,"h":6,"border":true},
    {"band":"detail","type":"field","binding":"line.MatName","x":10,"y":0,"w":100,"h":6,"border":true},
    {"band":"detail","type":"field","binding":"line.Qty","format":"N2","x":110,"y":0,"w":20,"h":6},
    {"band":"detail","type":"field","binding":"line.Price","format":"#,##0.00","x":130,"y":0,"w":30,"h":6},
    {"band":"detail","type":"formula","expr":"{line.Qty} * {line.Price}","format":"N2","x":160,"y":0,"w":30,"h":6},
    {"band":"reportFooter","type":"formula","expr":"sum({line.Total})","format":"N2","x":0,"y":0,"w":60,"h":7},
    {"band":"reportFooter","type":"formula","expr":"count() & ' lines, ' & sum({line.Qty}) & ' units'","x":60,"y":0,"w":80,"h":7},
    {"band":"reportFooter","type":"field","binding":"grp.Net","x":0,"y":8,"w":60,"h":7},
    {"band":"reportFooter","type":"field","binding":"totals.Net","x":60,"y":8,"w":60,"h":7},
    {"band":"reportFooter","type":"field","binding":"totals.NetText","x":0,"y":16,"w":190,"h":7},
    {"band":"pageFooter","type":"field","binding":"page.Text","x":0,"y":0,"w":190,"h":6}]})j";

TextFields header()
{
    TextFields fields{{"seller.Name", "Trading Co."}, {"doc.INum", "A-1024"}, {"doc.IDate", "2024-03-05"},
                      {"grp.Net", "1234.5"},          {"totals.Net", "1234.5"}, {"totals.NetText", "SAR : ONE ONLY"}};
    // No element of the layouts binds these 60 fields; they bring the header to 66 entries, so
    // lookups run against a fuller set.
    for (int i = 0; i < 60; ++i)
        fields.set(QString("doc.Extra%1").arg(i), QString::number(i));
    return fields;
}

QList<TextFields> lines(int n)
{
    QList<TextFields> rows;
    for (int i = 1; i <= n; ++i)
        rows.append(TextFields{{"line.Row", QString::number(i)},
                               {"line.MatName", QString("Item number %1").arg(i)},
                               {"line.Qty", QString::number(i % 7 + 1)},
                               {"line.Price", "12.5"},
                               {"line.Total", QString::number((i % 7 + 1) * 12.5)}});
    return rows;
}

// The benchmark's argument is the number of lines. The layout text is copied into the design, so
// the pointer is needed only during this call.
void renderDocument(benchmark::State &state, const char *layout)
{
    PrintDesign design;
    design.layoutJson = QString::fromUtf8(layout);
    const TextFields fields = header();
    const QList<TextFields> rows = lines(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportRenderer::render(design, fields, rows, false, "bench"));
    // The complexity fit takes its n from here; a benchmark registered with Complexity() needs
    // this call.
    state.SetComplexityN(state.range(0));
}

void BM_RenderInvoice(benchmark::State &state) { renderDocument(state, invoiceLayout); }

// The same design with a running total on every sheet's footer.
void BM_RenderInvoicePageTotals(benchmark::State &state)
{
    // Static, because the library may call the function several times while choosing an iteration
    // count, and the text then needs building only once. The page text shrinks from 190 to 90 wide
    // to make room for the sum, which starts at x 100 and ends at the old right edge of 190.
    static const QByteArray layout = QByteArray(invoiceLayout).replace(
        R"j({"band":"pageFooter","type":"field","binding":"page.Text","x":0,"y":0,"w":190,"h":6})j",
        R"j({"band":"pageFooter","type":"field","binding":"page.Text","x":0,"y":0,"w":90,"h":6},
           {"band":"pageFooter","type":"formula","expr":"sum({line.Total})","format":"N2","x":100,"y":0,"w":90,"h":6})j");
    renderDocument(state, layout.constData());
}

// Each line's share of the total: a detail formula over all the rows, worked out on every line.
void BM_RenderInvoiceLineShares(benchmark::State &state)
{
    // With 100 lines, the first line's share is 25 * 100 / 4962.5, about 0.50. The new formula
    // keeps the old one's place and size, so the page layout stays comparable with the base
    // design.
    static const QByteArray layout = QByteArray(invoiceLayout).replace(
        R"j({"band":"detail","type":"formula","expr":"{line.Qty} * {line.Price}","format":"N2","x":160,"y":0,"w":30,"h":6})j",
        R"j({"band":"detail","type":"formula","expr":"{line.Total} * 100 / sum({line.Total})","format":"N2","x":160,"y":0,"w":30,"h":6})j");
    renderDocument(state, layout.constData());
}

}

BENCHMARK(BM_RenderInvoice)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RenderInvoicePageTotals)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// Adding up the sum afresh for each line would cost n * n steps, 64 million at 8000 lines, and the
// linear fit would then show a large error.
BENCHMARK(BM_RenderInvoiceLineShares)->Arg(100)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    // Must come before the application object, whose constructor picks the platform plugin.
    // Offscreen needs no display, and this replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's fonts and text layout need a QGuiApplication to exist before they are used.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
