#include "ui/pages/shell/HomeScreens.h"

#include "ui/pages/shell/DashboardPage.h"

namespace {

HomeScreens built()
{
    HomeScreens s;
    s.dashboard = [] { return new DashboardPage; };
    return s;
}

}

HomeScreens &HomeScreens::current()
{
    static HomeScreens screens = built();
    return screens;
}

void HomeScreens::resetForTest() { current() = built(); }
