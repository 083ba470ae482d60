// Feeds an arbitrary report layout (after one byte that picks the paper) to the
// layout reader and the renderer, over a document with detail rows. render must
// give a page for every layout: a crash, a sanitizer report, a hang or an
// exception other than a rejected number or date format is a fault.
#include "print/NetFormatException.h"
#include "print/ReportRenderer.h"

#include <cstddef>
#include <cstdint>

namespace {

QList<TextFields> detailRows()
{
    QList<TextFields> rows;
    for (int i = 1; i <= 12; ++i)
        rows.append(TextFields{{"line.Row", QString::number(i)},
                               {"line.Qty", QString::number(i % 7)},
                               {"line.Price", QString::number(i * 1.25)},
                               {"line.MatName", QString(i % 5 + 1, QChar(u'\u0645')) + " item"},
                               {"line.XCenterText", i % 3 ? QString() : QStringLiteral("centre")}});
    return rows;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const char *const papers[] = {"A4", "A5", "80MM", "58MM", "100x150", "Letter", "0x0", "x"};
    static const TextFields fields{{"doc.Num", "17"},        {"doc.Date", "2024-03-05"}, {"totals.Net", "1234.5"},
                                   {"totals.NetText", "ok"}, {"doc.AccBalance", "-7"},   {"seller.Name", "<b>&"}};
    static const QList<TextFields> rows = detailRows();
    if (size == 0)
        return 0;
    PrintDesign design;
    design.paperSize = QString::fromLatin1(papers[data[0] % 8]);
    design.orientation = data[0] & 8 ? 1 : 0;
    design.layoutJson = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        ReportRenderer::render(design, fields, rows, data[0] & 16, QStringLiteral("title"));
    } catch (const NetFormatException &) {
    }
    return 0;
}
