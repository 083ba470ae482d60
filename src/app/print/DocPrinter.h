#pragma once

#include "print/PrintEngine.h"
#include "print/PrintOutcome.h"

#include <QCoro/QCoroTask>
#include <exception>

// The one entry through which screens print the page loaded in the print
// engine: a receipt printer for rolls, the chosen sheet printer, or the
// system print dialog.
class DocPrinter {
public:
    static PrintEngine &engine();
    // Failures of the receipt road come back as the outcome's text; a failed
    // measurement or dialog is thrown.
    static QCoro::Task<PrintOutcome> print();
    static QCoro::Task<> dialog();

private:
    static QCoro::Task<PrintOutcome> printThermal();
    static QCoro::Task<PrintOutcome> printSilent(QString printer);
};

namespace doc_printer {

// The sentence that explains why the receipt road failed.
QString spoolMessage(std::exception_ptr error);

}
