#pragma once

#include "print/InnerPrinterCheck.h"
#include "print/PrinterInfo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QRegularExpression>

// The printer list of the settings screen, the built-in printer probe, the
// test receipt and the receipt footer's HTML.
class Printers {
public:
    // The default printer first, then the others by lower-cased name.
    static QCoro::Task<QList<PrinterInfo>> list();
    // There is no built-in receipt printer on this platform.
    static QCoro::Task<bool> hasBuiltIn();
    static QCoro::Task<InnerPrinterCheck> checkInner();
    // Draws the test receipt and sends it raw; fails with the spooler's SpoolError.
    static QCoro::Task<> printTest(QString id, int widthDots);
    static QString footerHtml(const QString &footer);

    // A run of a telephone or other number that keeps its left-to-right order.
    static const QRegularExpression &_numberRun();
};
