#include "ui/pages/shell/HomeScreens.h"

#include "ui/DataRepairDialog.h"
#include "ui/pages/shell/DashboardPage.h"

namespace {

HomeScreens built()
{
    HomeScreens s;
    s.dashboard = [] { return new DashboardPage; };
    s.dataRepair = [](QPointer<QWidget> context) { return data_repair_dialog::showDataRepair(context); };
    return s;
}

}

HomeScreens &HomeScreens::current()
{
    static HomeScreens screens = built();
    return screens;
}

void HomeScreens::resetForTest() { current() = built(); }
