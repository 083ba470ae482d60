/*
 * Measures the longest stall of the UI thread while a long list page opens, is searched, or while
 * nothing is asked of it. fill comes first: it puts pending operations in the local store, or
 * scripts the server's answers for visits and customers, and notes the row count. openStall then
 * opens the page under the probe and waits until rowsOf reports that count. searchStall works on
 * the page left open, and close takes it down. A wait that runs out gives -1 instead of a time.
 */
#include "support/ListStallScene.h"

#include "core/Clock.h"
#include "data/LocalStore.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/Widgets.h"
#include "sync/SyncService.h"
#include "ui/pages/sales/CustomersPage.h"
#include "ui/pages/service/VisitLogModel.h"
#include "ui/pages/service/VisitLogView.h"
#include "ui/pages/service/VisitsPage.h"
#include "ui/pages/shell/PendingOpsModel.h"
#include "ui/pages/shell/PendingOpsPage.h"
#include "ui/pages/shell/PendingOpsView.h"
#include "ui/widgets.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace test_support {

namespace {

using namespace std::chrono_literals;

// Answers enough for every opening of a run.
constexpr int servedTimes = 100000;
const QStringList firstNames{"Omar", "Khalid", "Hassan", "Yousef", "Salem", "Fahad", "Nasser"};

// The first names take turns: 9 % 7 is 2, so row 9 is Hassan Trading 9.
QString nameAt(int n) { return QStringLiteral("%1 Trading %2").arg(firstNames[n % firstNames.size()]).arg(n); }

// A view that lays out its rows in batches has placed the last one.
bool laidOut(const QListView *view)
{
    // The last row's rectangle stays empty until that row is placed. An empty list has no such row
    // and counts as laid out.
    const int rows = view->model()->rowCount();
    return rows == 0 || !view->visualRect(view->model()->index(rows - 1, 0)).isEmpty();
}

std::string compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(); }

}

QString ListStallScene::nameOf(List list)
{
    switch (list) {
    case List::Pending: return QStringLiteral("pending");
    case List::Visits: return QStringLiteral("visits");
    case List::Customers: return QStringLiteral("customers");
    }
    return {};
}

void ListStallScene::SetUp()
{
    ScreenTest::SetUp();
    // What the sign-in started ends first; nothing else runs while the lists are probed.
    SyncService::setAutoEnabled(false);
    ASSERT_TRUE(waitUntil([] { return !SyncService::syncing() && !SyncService::refreshing(); }, sceneBound));
}

void ListStallScene::fill(List list, int rows)
{
    // openStall and searchStall compare the page against this count, so fill has to run before
    // them.
    rows_ = rows;
    switch (list) {
    case List::Pending: queuePending(rows); break;
    case List::Visits: serveVisits(rows); break;
    case List::Customers: serveCustomers(rows); break;
    }
}

void ListStallScene::queuePending(int rows)
{
    const auto db = runTask(LocalStore::db());
    // Operations left from before would push the count past rows_, and openStall waits for an
    // exact match.
    db->conn().exec(R"(DELETE FROM "PendingOp")");
    // One transaction: a write apiece would take minutes.
    db->conn().exec(QStringLiteral("BEGIN"));
    for (int n = 0; n < rows; ++n) {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = QStringLiteral("invoice");
        op.tp = 22;
        op.prop = 12;
        op.payloadJson = QStringLiteral(R"({"GetTp":22,"GetCSAID":12001})");
        op.descr = nameAt(n);
        op.total = 10 + n;
        op.createdAt = Clock::now();
        runTask(LocalStore::enqueue(op));
    }
    db->conn().exec(QStringLiteral("COMMIT"));
}

void ListStallScene::serveVisits(int rows)
{
    const QString today = Clock::now().date().toString(Qt::ISODate);
    QJsonArray visits;
    // The remainders vary the rows: n = 4 gives state 1, the time 12:30, the location
    // 24.714,46.674 and no note, while n = 3 has a note but no location.
    for (int n = 0; n < rows; ++n)
        visits.append(QJsonObject{{"Vid", 8001 + n},
                                  {"State", 1 + n % 4},
                                  {"VDate", QStringLiteral("%1 %2:30").arg(today).arg(8 + n % 10, 2, 10, QLatin1Char('0'))},
                                  {"Location", n % 3 ? QStringLiteral("24.71%1,46.67%1").arg(n % 10) : QString()},
                                  {"Note", n % 2 ? QStringLiteral("Asked for a visit next week about the order") : QString()},
                                  {"Name", nameAt(n)}});
    server.script("Mobile/VisitsList", fake::Answer::json(compact({{"ok", true}, {"Visits", visits}})), servedTimes);
}

void ListStallScene::serveCustomers(int rows)
{
    QJsonArray customers;
    for (int n = 0; n < rows; ++n) {
        const QString phone = QStringLiteral("05%1").arg(10000000 + n);
        customers.append(QJsonObject{{"Aid", 12001 + n},
                                     {"Mid", 5001 + n},
                                     {"No", QString::number(1001 + n)},
                                     {"ArName", nameAt(n)},
                                     {"EnName", nameAt(n)},
                                     {"Phone", phone},
                                     {"Mobile", phone},
                                     {"TaxNum", QString::number(300000000000003LL + n)},
                                     {"AccNo", QStringLiteral("1200-%1").arg(12001 + n)},
                                     {"City", QStringLiteral("Riyadh")},
                                     {"AccBalance", (n % 5 - 2) * 125.5},
                                     {"Balance", (n % 5 - 2) * 125.5}});
    }
    server.script("Accounts/CustSuppList", fake::Answer::json(compact({{"ok", true}, {"Rows", customers}})), servedTimes);
}

// Gives -1 while the page is gone or not ready, which can't equal a real count, so callers can
// poll it. The list passed must be the one page_ was opened for, because the cast's result is used
// unchecked.
int ListStallScene::rowsOf(List list) const
{
    if (!page_)
        return -1;
    switch (list) {
    case List::Pending: {
        const auto *page = qobject_cast<PendingOpsPage *>(page_.data());
        return page->state().operations && laidOut(page->list()) ? page->list()->operations()->rowCount() : -1;
    }
    case List::Visits: {
        const auto *page = qobject_cast<VisitsPage *>(page_.data());
        return !page->state().busy && page->log()->fitted() && laidOut(page->log())
                   ? page->log()->logModel()->rowCount()
                   : -1;
    }
    case List::Customers: {
        // The count comes from the page's state, so the layout of the rows is not waited for here.
        const auto *page = qobject_cast<CustomersPage *>(page_.data());
        return page->state().busy ? -1 : int(page->state().rows.size());
    }
    }
    return -1;
}

double ListStallScene::openStall(List list)
{
    // Work left from earlier ends before the probe starts, while building the page falls inside
    // the measured time.
    settle();
    probe_.start();
    QWidget *page = nullptr;
    switch (list) {
    case List::Pending: page = new PendingOpsPage; break;
    case List::Visits: page = new VisitsPage; break;
    case List::Customers: page = new CustomersPage; break;
    }
    page_ = page;
    open(page);
    const bool shown = settleUntil([&] { return top() == page_ && rowsOf(list) == rows_; }, sceneBound);
    probe_.stop();
    return shown ? probe_.longestMs() : -1;
}

double ListStallScene::searchStall(List list)
{
    // Empties the search field before the probe starts, so the keys typed below make up the whole
    // search text.
    if (!hasSearch(list) || !type(QStringLiteral("cust.search"), QString()))
        return -1;
    settle();
    // Counts the n below rows_ whose remainder by searchEvery is 2, the rows sharing one first
    // name. With a searchEvery of 7, 100 rows keep 14 (100 % 7 is 2, not above 2), and 101 rows
    // keep 15, because row 100 is then included.
    const int kept = rows_ / searchEvery + (rows_ % searchEvery > 2 ? 1 : 0);
    probe_.start();
    typeKeys(search);
    press(page_->window(), Qt::Key_Return);
    const bool shown = settleUntil([&] { return rowsOf(list) == kept; }, sceneBound);
    probe_.stop();
    return shown ? probe_.longestMs() : -1;
}

// Runs the event loop for 200 ms without asking anything of a page, which gives a figure to set
// beside the other stalls.
double ListStallScene::idleStall()
{
    probe_.start();
    QDeadlineTimer idle(200ms);
    while (!idle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    probe_.stop();
    return probe_.longestMs();
}

void ListStallScene::close()
{
    if (page_)
        widgets::pop(page_);
    waitUntil([&] { return top() != page_; }, sceneBound);
    // Carries out deletions put off with deleteLater now, so their cost does not fall into the
    // next probe.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page_ = nullptr;
}

}
