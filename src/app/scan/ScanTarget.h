#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// A page that takes scanned codes. It attaches itself to ScanTargets when it
// opens and detaches when it closes; it decides what a code means and ignores
// it unless it is the page on top, with no other page or dialog above it.
class ScanTarget {
public:
    ScanTarget() = default;
    ScanTarget(const ScanTarget &) = delete;
    ScanTarget &operator=(const ScanTarget &) = delete;
    // A target that goes away leaves the register and its queued codes.
    virtual ~ScanTarget();

    virtual QCoro::Task<> onHardwareScan(QString code) = 0;
};
