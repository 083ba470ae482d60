/*
 * Holds the rules behind the settings page: how stored values are loaded, changed and written
 * back, and which texts and choices follow from them. readSaved() fills the working copy, the
 * setters change it and track whether it is dirty, and save() writes it all out. The name, kind
 * and sheet entries are worked out on each call from the current fields and the printer list, so
 * they need no updating of their own.
 */
#include "ui/pages/shell/SettingsState.h"

#include "core/L.h"
#include "print/PrinterSettings.h"
#include "scan/ScannerSettings.h"

#include <algorithm>

namespace {

QString unavailable(const QString &name) { return name + QStringLiteral(" (") + L::t("set.notFound") + ')'; }

}

void SettingsState::readSaved()
{
    printerId = PrinterSettings::defaultMac();
    printerName = PrinterSettings::defaultName();
    width = PrinterSettings::widthDots();
    copies = PrinterSettings::copies();
    feed = PrinterSettings::feedLines();
    feedTouched = false;
    raster = PrinterSettings::rasterMode();
    cut = PrinterSettings::cutPaper();
    direct = PrinterSettings::printDirect();
    footer = PrinterSettings::footerText();
    sheetPrinter = PrinterSettings::sheetPrinter();
    scanBroadcast = ScannerSettings::broadcastEnabled();
    scanAction = ScannerSettings::customAction();
    scanExtra = ScannerSettings::customExtra();
}

void SettingsState::setPrinters(QList<PrinterInfo> listed)
{
    printers = std::move(listed);
    listHint = L::t(printers.isEmpty() ? "win.noPrinters" : "win.listHint");
}

// An empty id means the system choice; its name is dropped so that the row's title is not stored
// as a printer name.
void SettingsState::choose(const QString &id, const QString &name)
{
    printerId = id;
    printerName = id.isEmpty() ? QString() : name;
    // The feed follows the printer's default only while the user has neither set it on this page
    // nor saved one earlier.
    if (!feedTouched && !PrinterSettings::feedSaved())
        feed = PrinterSettings::feedDefaultFor(id);
    setDirty(true);
}

void SettingsState::setFeed(int lines)
{
    // Keeps the feed within 0 to 8, so 12 becomes 8.
    feed = std::clamp(lines, minFeed, maxFeed);
    feedTouched = true;
    changed();
}

void SettingsState::setDirty(bool value)
{
    dirty = value;
    status = value ? std::optional<QString>(L::t("set.dirty")) : std::nullopt;
}

void SettingsState::changed()
{
    if (!loading)
        setDirty(true);
}

void SettingsState::save()
{
    PrinterSettings::setDefaultMac(printerId);
    PrinterSettings::setDefaultName(printerName);
    PrinterSettings::setWidthDots(width);
    PrinterSettings::setCopies(copies);
    PrinterSettings::setFeedLines(feed);
    PrinterSettings::setRasterMode(raster);
    PrinterSettings::setCutPaper(cut);
    PrinterSettings::setPrintDirect(direct);
    PrinterSettings::setFooterText(footer);
    PrinterSettings::setSheetPrinter(sheetPrinter);
    ScannerSettings::setBroadcastEnabled(scanBroadcast);
    ScannerSettings::setCustomAction(scanAction);
    ScannerSettings::setCustomExtra(scanExtra);
    // Comes last, once every field has been written.
    setDirty(false);
}

bool SettingsState::printerListed(const QString &id) const
{
    return std::any_of(printers.begin(), printers.end(), [&](const PrinterInfo &p) { return p.id == id; });
}

QString SettingsState::curName() const
{
    if (printerId.isEmpty())
        return L::t("set.none");
    return printerListed(printerId) ? printerName : unavailable(printerName);
}

QString SettingsState::curKind() const
{
    if (printerId.isEmpty())
        return L::t("win.kindSys");
    // A width of 576 dots reads as 80 mm, any other as 58 mm.
    const int mm = width == wideDots ? 80 : 58;
    return L::t("win.kindPrinter") + QStringLiteral(" · ") + L::f("set.paperOf", {mm});
}

QList<SheetEntry> SettingsState::sheetEntries() const
{
    QList<SheetEntry> entries{{L::t("win.a4Dialog"), QString()}};
    for (const PrinterInfo &p : printers)
        entries.append({p.name, p.name});
    const bool stored = std::any_of(entries.begin(), entries.end(), [this](const SheetEntry &e) {
        return e.value.compare(sheetPrinter, Qt::CaseInsensitive) == 0;
    });
    // A stored printer that is no longer listed is added at the end with a note, so the choice
    // stays visible. With two printers listed and a third stored, there are four entries and the
    // stored one has index 3.
    if (!sheetPrinter.isEmpty() && !stored)
        entries.append({unavailable(sheetPrinter), sheetPrinter});
    return entries;
}

// Searches the same entries, ignoring case as sheetEntries() does. An empty sheetPrinter matches
// entry 0, the print dialog.
int SettingsState::sheetIndex() const
{
    const QList<SheetEntry> entries = sheetEntries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].value.compare(sheetPrinter, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}
