/*
 * Reads and writes the printer choices in the application's key-value settings and keeps no copy
 * here. Feed lines, copies and raster mode are clamped on reading as well as on writing, so a
 * stored number out of range does not reach the caller. Receipt printer ids carry a prefix before
 * the system's printer name, which winName strips and hasDefault demands.
 */
#include "print/PrinterSettings.h"

#include "data/Settings.h"

#include <algorithm>

namespace {

const QString macKey = QStringLiteral("EscPrinterMac");
const QString nameKey = QStringLiteral("EscPrinterName");
const QString widthKey = QStringLiteral("EscPrinterWidth");
const QString footerKey = QStringLiteral("EscPrinterFooter");
const QString cutKey = QStringLiteral("EscPrinterCut");
const QString feedKey = QStringLiteral("EscPrinterFeed");
const QString copiesKey = QStringLiteral("EscPrinterCopies");
const QString rasterKey = QStringLiteral("EscPrinterRaster");
const QString directKey = QStringLiteral("EscPrinterDirect");
const QString sheetKey = QStringLiteral("WinSheetPrinter");

// Clamps in 64 bits before narrowing: a stored 4294967297 becomes the upper limit instead of
// wrapping round to 1.
int clamped(qint64 value, int low, int high) { return int(std::clamp<qint64>(value, low, high)); }

}

QString PrinterSettings::defaultMac() { return Settings::str(macKey); }
void PrinterSettings::setDefaultMac(const QString &id) { Settings::put(macKey, id); }
QString PrinterSettings::defaultName() { return Settings::str(nameKey); }
void PrinterSettings::setDefaultName(const QString &name) { Settings::put(nameKey, name); }
int PrinterSettings::widthDots() { return int(Settings::integer(widthKey, 576)); }
void PrinterSettings::setWidthDots(int dots) { Settings::put(widthKey, dots); }
QString PrinterSettings::footerText() { return Settings::str(footerKey); }
void PrinterSettings::setFooterText(const QString &footer) { Settings::put(footerKey, footer); }
bool PrinterSettings::cutPaper() { return Settings::flag(cutKey, true); }
void PrinterSettings::setCutPaper(bool cut) { Settings::put(cutKey, cut); }
bool PrinterSettings::feedSaved() { return Settings::contains(feedKey); }

int PrinterSettings::feedLines()
{
    // Until a feed is saved, the answer follows the chosen receipt printer and changes with it;
    // once saved, even as 0, the stored value holds.
    if (!feedSaved())
        return feedDefaultFor(defaultMac());
    return clamped(Settings::integer(feedKey, 4), 0, 8);
}

void PrinterSettings::setFeedLines(int lines) { Settings::put(feedKey, clamped(lines, 0, 8)); }
int PrinterSettings::copies() { return clamped(Settings::integer(copiesKey, 1), 1, 5); }
void PrinterSettings::setCopies(int copies) { Settings::put(copiesKey, clamped(copies, 1, 5)); }
int PrinterSettings::rasterMode() { return clamped(Settings::integer(rasterKey, 0), 0, 1); }
void PrinterSettings::setRasterMode(int mode) { Settings::put(rasterKey, clamped(mode, 0, 1)); }
bool PrinterSettings::printDirect() { return Settings::flag(directKey, false); }
void PrinterSettings::setPrintDirect(bool direct) { Settings::put(directKey, direct); }
QString PrinterSettings::sheetPrinter() { return Settings::str(sheetKey); }
void PrinterSettings::setSheetPrinter(const QString &name) { Settings::put(sheetKey, name); }

int PrinterSettings::feedDefaultFor(const QString &id) { return id == innerId ? 6 : 4; }

QString PrinterSettings::winName(const QString &id)
{
    // "WIN:Office" gives "Office"; an id without the prefix comes back unchanged.
    return id.startsWith(winPrefix) ? id.mid(winPrefix.size()) : id;
}

bool PrinterSettings::hasDefault()
{
    const QString id = defaultMac();
    // The prefix alone names no printer, so something must follow it.
    return id.startsWith(winPrefix) && id.size() > winPrefix.size();
}

bool PrinterSettings::anySet() { return hasDefault() || !sheetPrinter().isEmpty(); }

QString PrinterSettings::displayName(const QString &id)
{
    const QString name = defaultName();
    // A saved name wins whatever id is passed; the id serves only when none is saved.
    return name.isEmpty() ? winName(id) : name;
}
