#pragma once

#include <QString>

// Typed access to the printer keys of the settings store. Getters clamp what
// they read and setters what they write (copies, feed lines, raster mode).
class PrinterSettings {
public:
    static inline const QString winPrefix = QStringLiteral("WIN:");
    static inline const QString innerId = QStringLiteral("SUNMI:INNER");

    static QString defaultMac();
    static void setDefaultMac(const QString &id);
    static QString defaultName();
    static void setDefaultName(const QString &name);
    static int widthDots();
    static void setWidthDots(int dots);
    static QString footerText();
    static void setFooterText(const QString &footer);
    static bool cutPaper();
    static void setCutPaper(bool cut);
    static bool feedSaved();
    static int feedLines();
    static void setFeedLines(int lines);
    static int copies();
    static void setCopies(int copies);
    static int rasterMode();
    static void setRasterMode(int mode);
    static bool printDirect();
    static void setPrintDirect(bool direct);
    static QString sheetPrinter();
    static void setSheetPrinter(const QString &name);

    static int feedDefaultFor(const QString &id);
    static QString winName(const QString &id);
    static bool hasDefault();
    static bool anySet();
    // The name shown in messages: the stored display name, else the Windows name.
    static QString displayName(const QString &id);
};
