#pragma once

#include "scan/ScanTarget.h"

struct PosState;

// The point of sale as a scan target: a code is handled only while the page is
// the current one, and the scanner waits until it is, loads included.
class PosScan : public ScanTarget {
public:
    explicit PosScan(PosState &state) : state_(state) {}

    QCoro::Task<> onHardwareScan(QString code) override;

private:
    PosState &state_;
};
