// Writes a 100,000 by 6 stock-count sheet with our writer and with
// libxlsxwriter (default and constant-memory modes) and reports the time and
// the peak memory each needs. Peak memory is measured once per writer in a
// forked child: the child gives freed heap back, resets its resident
// high-water mark, writes the workbook and reports how far the mark rose
// above where it started.

#include "export/Xlsx.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <mimalloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int rowCount = 100000;

struct Sheet {
    QStringList headers;
    QList<QVariantList> rows;
    // The same cells as UTF-8 for the C library, made up front so it is not
    // charged for our conversions.
    std::vector<std::string> headerTexts;
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<double>> numbers;
};

const Sheet &sheet()
{
    static const Sheet data = [] {
        Sheet s;
        s.headers = {"رمز الصنف", "اسم الصنف", "الوحدة", "الكمية المعدودة", "الرصيد", "ملاحظة"};
        for (const QString &h : s.headers)
            s.headerTexts.push_back(h.toStdString());
        for (int i = 0; i < rowCount; ++i) {
            const QString code = QString("ITM-%1").arg(100000 + i);
            const QString name = QString("صنف تجريبي رقم %1").arg(i);
            const QString unit = i % 3 ? "قطعة" : "علبة";
            const QString note = i % 7 ? QString() : QString("تالف %1").arg(i % 11);
            const double counted = i % 250;
            const double balance = (i % 1000) * 0.25;
            s.rows.append({code, name, unit, counted, balance, note.isEmpty() ? QVariant() : note});
            s.texts.push_back({code.toStdString(), name.toStdString(), unit.toStdString(),
                               note.toStdString()});
            s.numbers.push_back({counted, balance});
        }
        return s;
    }();
    return data;
}

void writeOurs(const QString &path)
{
    const Sheet &s = sheet();
    const QByteArray bytes = xlsx::buildXlsx(s.headers, s.rows, true, "جرد المخزون");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

void writeLibxlsxwriter(const QString &path, bool constantMemory)
{
    const Sheet &s = sheet();
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const std::string file = path.toStdString();
    lxw_workbook *book = workbook_new_opt(file.c_str(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(book, "جرد المخزون");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_right_to_left(ws);
    worksheet_freeze_panes(ws, 1, 0);
    for (lxw_col_t c = 0; c < s.headerTexts.size(); ++c) {
        worksheet_set_column(ws, c, c, c == 0 || s.headers[int(c)].size() >= 13 ? 24 : 14, nullptr);
        worksheet_write_string(ws, 0, c, s.headerTexts[c].c_str(), bold);
    }
    for (lxw_row_t r = 0; r < lxw_row_t(rowCount); ++r) {
        const auto &t = s.texts[r];
        const auto &n = s.numbers[r];
        worksheet_write_string(ws, r + 1, 0, t[0].c_str(), nullptr);
        worksheet_write_string(ws, r + 1, 1, t[1].c_str(), nullptr);
        worksheet_write_string(ws, r + 1, 2, t[2].c_str(), nullptr);
        worksheet_write_number(ws, r + 1, 3, n[0], nullptr);
        worksheet_write_number(ws, r + 1, 4, n[1], nullptr);
        if (!t[3].empty())
            worksheet_write_string(ws, r + 1, 5, t[3].c_str(), nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        std::abort();
}

long statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

// Peak resident memory, in MiB, that one call of write adds in a fresh child.
double peakMiB(const std::function<void()> &write)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        mi_collect(true); // memory an earlier run freed must not count as already resident
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark
        const long before = statusKiB("VmRSS");
        write();
        const long peak = statusKiB("VmHWM") - before;
        [[maybe_unused]] const auto n = ::write(pipeFds[1], &peak, sizeof peak);
        _exit(0);
    }
    close(pipeFds[1]);
    long peak = -1;
    if (read(pipeFds[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return peak < 0 ? -1 : peak / 1024.0;
}

void run(benchmark::State &state, const std::function<void(const QString &)> &write)
{
    sheet();
    QTemporaryDir dir;
    const QString path = dir.filePath("count.xlsx");
    state.counters["peak_MiB"] = peakMiB([&] { write(path); });
    for (auto _ : state)
        write(path);
    state.counters["file_KiB"] = double(QFile(path).size()) / 1024;
    state.counters["rows"] = rowCount;
}

void BM_OurWriter(benchmark::State &state)
{
    run(state, writeOurs);
}

void BM_Libxlsxwriter(benchmark::State &state)
{
    run(state, [](const QString &path) { writeLibxlsxwriter(path, false); });
}

void BM_LibxlsxwriterConstantMemory(benchmark::State &state)
{
    run(state, [](const QString &path) { writeLibxlsxwriter(path, true); });
}

BENCHMARK(BM_OurWriter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibxlsxwriterConstantMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
