/*
 * Chooses how the loaded page gets printed and turns the result into an outcome a screen can show.
 * The page is measured first, because the receipt printer is used only for a roll. Otherwise a
 * chosen sheet printer prints without a dialog, and the system dialog is the last resort. All
 * roads share one engine, which holds the page.
 */
#include "print/DocPrinter.h"

#include "core/L.h"
#include "core/Crash.h"
#include "print/PrintError.h"
#include "print/PrintFailureText.h"
#include "print/PrintUnanswered.h"
#include "print/PrinterSettings.h"
#include "print/SpoolError.h"

PrintEngine &DocPrinter::engine()
{
    static PrintEngine single;
    return single;
}

QCoro::Task<PrintOutcome> DocPrinter::print()
{
    const Sheet sheet = co_await engine().measure();
    // Both conditions are needed: a page that is not a roll goes past the receipt printer even
    // when one is set, and a roll without one goes on to the sheet printer or the dialog.
    if (PrinterSettings::hasDefault() && sheet.isRoll())
        co_return co_await printThermal();
    const QString sheetPrinter = PrinterSettings::sheetPrinter();
    if (!sheetPrinter.isEmpty())
        co_return co_await printSilent(sheetPrinter);
    co_await engine().showDialog();
    co_return PrintOutcome::dialogOpened();
}

QCoro::Task<> DocPrinter::dialog() { co_await engine().showDialog(); }

QCoro::Task<PrintOutcome> DocPrinter::printThermal()
{
    const QString id = PrinterSettings::defaultMac();
    const QString shown = PrinterSettings::displayName(id);
    std::exception_ptr failure;
    try {
        co_await engine().printThermal(PrinterSettings::winName(id), PrinterSettings::widthDots(),
                                       PrinterSettings::copies(), PrinterSettings::cutPaper(),
                                       PrinterSettings::feedLines(), PrinterSettings::footerText(),
                                       PrinterSettings::rasterMode());
    } catch (...) {
        // The exception is kept beyond the handler, so the same one is logged in full and then
        // worded for the user.
        failure = std::current_exception();
    }
    if (!failure)
        co_return PrintOutcome::printed(shown);
    Crash::log(failure, QStringLiteral("DocPrinter.Thermal"));
    co_return PrintOutcome::failed(L::f("prn.escFail", {shown, doc_printer::spoolMessage(failure)}));
}

// The name is taken by value because the coroutine still uses it after waiting on the engine.
QCoro::Task<PrintOutcome> DocPrinter::printSilent(QString printer)
{
    std::optional<QString> refused;
    bool unanswered = false;
    try {
        refused = co_await engine().printSilent(printer);
    } catch (const PrintUnanswered &) {
        // Without an answer the sheet may already be out, so this is reported apart from a
        // failure. Other exceptions pass on to the caller.
        unanswered = true;
    }
    if (unanswered)
        co_return PrintOutcome::mayHavePrinted(printer, L::f("win.silentUnsure", {printer}));
    if (!refused)
        co_return PrintOutcome::printed(printer);
    // An empty optional meant success, so a reason is present here. Only "unavailable" is
    // translated into a sentence; other reasons are shown as they came.
    const QString reason = *refused == QLatin1String("unavailable") ? L::f("win.prnMissing", {printer}) : *refused;
    co_return PrintOutcome::failed(L::f("win.silentFail", {printer, reason}));
}

// The pointer must hold an exception, since rethrowing a null one is undefined. The specific types
// are caught before std::exception, whose handler would otherwise take those derived from it.
QString doc_printer::spoolMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SpoolError &e) {
        static const QHash<QString, QString> keys{{"missing", "win.prnMissing"},
                                                  {"paper", "win.prnPaper"},
                                                  {"offline", "win.prnOffline"},
                                                  {"error", "win.prnError"}};
        const QString kind = QString::fromStdString(e.kind());
        const QString printer = QString::fromStdString(e.printer());
        if (keys.contains(kind))
            return L::f(keys.value(kind), {printer});
        // Kinds outside the table, such as "raw", show the detail text, which names the step that
        // failed.
        return L::f("win.rawFail", {printer, QString::fromStdString(e.detail())});
    } catch (const PrintError &e) {
        return PrintFailureText::of(e);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}
