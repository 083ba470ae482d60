// Feeds arbitrary expressions to the report formula evaluator, over fields and
// detail rows shaped like a document's. eval must answer every text: a crash,
// a sanitizer report, a hang or an escaping exception is a fault.
#include "print/ReportFormula.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const TextFields fields{{"Total", "12.5"}, {"doc.Date", "2024-03-05"}, {"Name", " Café "},
                                   {"flag", "0.0"},   {"Empty", ""},              {"Neg", "(1,234.50)"},
                                   {"Big", "1e308"},  {"Tiny", "5e-324"},         {"Text", "abc"}};
    static const QList<TextFields> rows{{{"Qty", "2"}, {"Price", "1.5"}},
                                        {{"Qty", "x"}, {"Price", ""}},
                                        {{"Qty", "3"}, {"Price", "-0"}}};
    ReportFormula::eval(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), fields, rows);
    return 0;
}
