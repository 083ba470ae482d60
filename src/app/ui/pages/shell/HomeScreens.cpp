/*
 * Fills a table of maker functions for the screens that the home page opens and keeps it as one
 * shared instance. A maker builds its page only when it is called, so filling the table creates no
 * widgets and every call gives a new page. Callers reach the table by reference through current(),
 * so a replaced maker stays in force for all of them until resetForTest() restores the built set.
 */
#include "ui/pages/shell/HomeScreens.h"

#include "ui/DataRepairDialog.h"
#include "ui/pages/sales/CustomersPage.h"
#include "ui/pages/sales/DailyMovesPage.h"
#include "ui/pages/sales/ItemBalancePage.h"
#include "ui/pages/sales/LedgerPage.h"
#include "ui/pages/sales/PosPage.h"
#include "ui/pages/service/SrvVisitsPage.h"
#include "ui/pages/service/VisitsPage.h"
#include "ui/pages/shell/DashboardPage.h"
#include "ui/pages/shell/ModePage.h"
#include "ui/pages/shell/NetLogPage.h"
#include "ui/pages/shell/PendingOpsPage.h"
#include "ui/pages/shell/SettingsPage.h"
#include "ui/pages/shell/ThemePage.h"
#include "ui/pages/stock/SerialDashboardPage.h"
#include "ui/pages/stock/SerialReportPage.h"
#include "ui/pages/stock/StockCountPage.h"
#include "ui/pages/stock/TransferListPage.h"
#include "ui/pages/vouchers/TakePayPage.h"

namespace {

HomeScreens built()
{
    HomeScreens s;
    // The page makers pass no parent, so whoever calls one has to place the page in a parent or
    // delete it.
    s.ledger = [] { return new LedgerPage; };
    s.customers = [] { return new CustomersPage; };
    s.dailyMoves = [] { return new DailyMovesPage; };
    s.itemBalance = [] { return new ItemBalancePage; };
    s.stockCount = [] { return new StockCountPage; };
    s.transferList = [] { return new TransferListPage; };
    s.takePay = [](int tp) { return new TakePayPage(tp); };
    s.pos = [](int tp, int prop, QString title) { return new PosPage(tp, prop, title); };
    s.dashboard = [] { return new DashboardPage; };
    s.serialDashboard = [] { return new SerialDashboardPage; };
    s.serialReport = [] { return new SerialReportPage; };
    s.visits = [] { return new VisitsPage; };
    s.serviceVisits = [] { return new SrvVisitsPage; };
    s.settings = [] { return new SettingsPage; };
    s.netLog = [] { return new NetLogPage; };
    s.pendingOps = [] { return new PendingOpsPage; };
    s.themePage = [] { return new ThemePage; };
    s.modePage = [] { return new ModePage; };
    // This maker returns a task to wait for instead of a widget; the QPointer becomes null if the
    // context widget is deleted meanwhile.
    s.dataRepair = [](QPointer<QWidget> context) { return data_repair_dialog::showDataRepair(context); };
    return s;
}

}

HomeScreens &HomeScreens::current()
{
    // Built on the first call and kept until the program ends.
    static HomeScreens screens = built();
    return screens;
}

// Assigns into the existing object, so references obtained earlier from current() stay valid and
// see the restored makers.
void HomeScreens::resetForTest() { current() = built(); }
