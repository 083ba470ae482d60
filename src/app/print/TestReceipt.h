#pragma once

#include "print/Capture.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

// The test receipt, drawn straight into an image at the printer's width,
// without the browser.
class TestReceipt {
public:
    static QCoro::Task<Capture> draw(int widthDots, QString printerName, int copies);
    static QStringList lines(int widthDots, const QString &printerName, int copies, const QDateTime &time);
};
