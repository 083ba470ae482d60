#pragma once

#include <QCoro/QCoroTask>

// The start sequence's step for barcode scanners; safe to run again on a retried start.
class Scanner {
public:
    static QCoro::Task<> init();
};
