#pragma once

#include "scan/ScanTarget.h"

#include <QStringList>

namespace scan_test {

// A scan page that only notes the codes it was handed.
class RecordingTarget : public ScanTarget {
public:
    QStringList codes;

    QCoro::Task<> onHardwareScan(QString code) override
    {
        codes << code;
        co_return;
    }
};

}
