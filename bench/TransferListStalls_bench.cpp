// The longest the event loop waits while a long list opens or is searched, each beside
// the same screen with an empty list in the same run (its floor):
//   - the transfer list opening on an inbox of 2,000 transfers read from the fake
//     company server, to its cards painted;
//   - the list's own share of that: the cards handed to its view and painted;
//   - a 6-letter search typed key by key into the source-invoice picker over 2,000
//     invoices, each key's repaint included.
#include "support/UiStallProbe.h"
#include "core/L.h"
#include "data/Settings.h"
#include "fake_server/Answer.h"
#include "fake_server/DemoCompany.h"
#include "fake_server/Server.h"
#include "net/Api.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/pages/sales/SourceInvoicePickerPage.h"
#include "ui/pages/stock/TransferListModel.h"
#include "ui/pages/stock/TransferListPage.h"
#include "ui/pages/stock/TransferListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using test_support::runTask;

namespace {

const QString typed = QStringLiteral("nasser");
const QSize window(560, 820);

using Probe = test_support::UiStallProbe;

// Runs the event loop until the condition holds; false after ten seconds.
bool runUntil(const std::function<bool()> &condition)
{
    QElapsedTimer bound;
    bound.start();
    while (!condition()) {
        if (bound.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A signed-in session against the fake company server, in a data folder of its own.
struct Company {
    test_support::TempDataDir dir;
    fake::Server server{fake::DemoCompany::all()};

    Company()
    {
        runTask(Settings::init());
        server.start();
        Api::setMode(QStringLiteral("local"));
        Api::setLocalUrl(server.baseUrl());
        const auto reply = runTask(Api::login(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("1234"), {}));
        AppSession::signIn(*reply, QStringLiteral("demo"), QStringLiteral("admin"), false);
        test_support::useLook(QStringLiteral("en"), QStringLiteral("teal"));
    }
    ~Company()
    {
        test_support::TempDataDir::resetServices();
        server.stop();
    }
};

std::string inboxOf(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"Rid", 20000 + i}, {"Num", QStringLiteral("T-%1").arg(i)}, {"Date", "2026-02-03"},
                                {"FUser", "Ali"}, {"TUser", "Omar"}, {"MatCnt", 1 + i % 9}, {"WidOut", 1},
                                {"WidIn", 2}, {"DState", 1 + i % 6}, {"IsPost", i % 2}, {"IsPending", i % 7 == 0},
                                {"Total", 10.5 * i}, {"TotDelivery", i % 4}});
    return QJsonDocument(QJsonObject{{"ok", true}, {"Rows", rows}}).toJson(QJsonDocument::Compact).toStdString();
}

QList<SourceInvoiceRow> invoicesOf(int count)
{
    QList<SourceInvoiceRow> rows;
    for (int i = 1; i <= count; ++i)
        rows << SourceInvoiceRow(
            Js::parse(QStringLiteral(R"({"IID":%1,"INum":"S-%2","IDate":"2026-01-05","CSName":"%3","Total":%4})")
                          .arg(i)
                          .arg(100000 + i)
                          .arg(i % 250 == 0 ? QStringLiteral("Nasser Trading %1").arg(i) : QStringLiteral("Shop %1").arg(i))
                          .arg(i * 1.5)
                          .toUtf8()));
    return rows;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Opens the list to its cards painted; the longest stall meanwhile, or -1 when it never loaded.
double openTransfers(int count, Probe &probe)
{
    probe.start();
    auto page = std::make_unique<TransferListPage>();
    page->resize(window);
    page->show();
    const bool shown = runUntil([&] { return !page->state().busy && page->state().rows.size() == count; });
    page->repaint();
    QCoreApplication::processEvents();
    const double stall = probe.stopMs();
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown ? stall : -1;
}

void BM_TransferListOpenStall(benchmark::State &state)
{
    const int count = int(state.range(0));
    Company company;
    company.server.script("Mobile/TransferInbox", fake::Answer::json(inboxOf(count)), 1000000);
    Probe probe;
    // The first page of the process also loads the fonts and styles: left out.
    if (openTransfers(count, probe) < 0) {
        state.SkipWithError("the list never loaded");
        return;
    }
    QList<double> stalls;
    for (auto _ : state) {
        const double stall = openTransfers(count, probe);
        if (stall < 0) {
            state.SkipWithError("the list never loaded");
            return;
        }
        stalls << stall;
    }
    state.counters["rows"] = count;
    state.counters["longestStallMs"] = *std::max_element(stalls.begin(), stalls.end());
    state.counters["medianStallMs"] = median(stalls);
}

// The list's own share of the open: the cards of the inbox handed to the view and painted.
void BM_TransferCardsShown(benchmark::State &state)
{
    const int count = int(state.range(0));
    test_support::TempDataDir dir;
    runTask(Settings::init());
    test_support::useLook(QStringLiteral("en"), QStringLiteral("teal"));
    QList<TransferRow> rows;
    for (const Js &row : Js::parse(QByteArray::fromStdString(inboxOf(count))).list(u"Rows"))
        rows << TransferRow(row);
    const QHash<qint64, QString> stores{{1, QStringLiteral("Main")}, {2, QStringLiteral("Van 1")}};
    TransferListView view;
    view.resize(window);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.transfers()->setRows(rows, stores);
        view.repaint();
        state.PauseTiming();
        view.transfers()->setRows({}, {});
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
}

void BM_SourceInvoiceTypingStall(benchmark::State &state)
{
    const int count = int(state.range(0));
    test_support::TempDataDir dir;
    runTask(Settings::init());
    test_support::useLook(QStringLiteral("en"), QStringLiteral("teal"));
    const QList<SourceInvoiceRow> invoices = invoicesOf(count);
    Probe probe;
    QList<double> stalls;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<SourceInvoicePickerPage>(invoices);
        page->resize(window);
        page->show();
        QCoreApplication::processEvents();
        auto *search = page->findChild<QLineEdit *>(QStringLiteral("src.search"));
        search->setFocus();
        page->repaint();
        state.ResumeTiming();
        for (const QChar letter : typed) {
            probe.start();
            QTest::keyClick(search, letter.toLatin1());
            page->repaint();
            QCoreApplication::processEvents();
            stalls << probe.stopMs();
        }
        state.PauseTiming();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
    state.counters["longestStallMs"] = *std::max_element(stalls.begin(), stalls.end());
    state.counters["medianKeyStallMs"] = median(stalls);
}

}

// The empty list first: the floor of the same screen.
BENCHMARK(BM_TransferListOpenStall)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TransferCardsShown)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceInvoiceTypingStall)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
