#include "ui/pages/sales/SettingsLaunch.h"

namespace settings_launch {

// The settings page is not built yet; it will be pushed here.
QCoro::Task<> open(QPointer<QWidget> context)
{
    Q_UNUSED(context);
    co_return;
}

}
