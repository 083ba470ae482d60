/*
 * Drops a scan unless the page is shown and current, then awaits its handling.
 */
#include "ui/pages/sales/PosScan.h"

#include "ui/pages/sales/PosState.h"

QCoro::Task<> PosScan::onHardwareScan(QString code)
{
    if (!state_.hooks.isShown() || !state_.hooks.isCurrent())
        co_return;
    co_await state_.handleScannedCode(code);
}
