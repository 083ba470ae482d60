#pragma once

#include "print/PrinterInfo.h"

#include <QList>
#include <QString>
#include <optional>

// One entry of the sheet printer choice.
struct SheetEntry {
    QString label;
    QString value; // the printer's name; empty for the print dialog
};

// The working copy of the printer settings on the settings page, with the
// page's own state. Nothing reaches the settings store before save().
struct SettingsState {
    static constexpr int wideDots = 576;
    static constexpr int narrowDots = 384;
    static constexpr int minCopies = 1;
    static constexpr int maxCopies = 5;
    static constexpr int minFeed = 0;
    static constexpr int maxFeed = 8;

    QString printerId;
    QString printerName;
    int width = wideDots;
    int copies = minCopies;
    int feed = 4;
    bool feedTouched = false;
    int raster = 0;
    bool cut = true;
    bool direct = false;
    QString footer;
    QString sheetPrinter;
    // Kept only to be written back: this page shows no control for them.
    bool scanBroadcast = true;
    QString scanAction;
    QString scanExtra;

    QList<PrinterInfo> printers;
    QString listHint;
    bool loading = false;
    bool busy = false;
    bool dirty = false;
    std::optional<QString> status;

    // Every field of the working copy from the settings store.
    void readSaved();
    void setPrinters(QList<PrinterInfo> listed);
    void choose(const QString &id, const QString &name);
    void setFeed(int lines);
    void setDirty(bool value);
    // A change by the user; not counted while loading.
    void changed();
    void save();

    bool printerListed(const QString &id) const;
    QString curName() const;
    QString curKind() const;
    QList<SheetEntry> sheetEntries() const;
    int sheetIndex() const;
    bool mayTest() const { return !printerId.isEmpty() && !busy; }
};
