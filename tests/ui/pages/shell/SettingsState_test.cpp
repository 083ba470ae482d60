/*
 * Checks the state behind the settings page without any widgets: the sheet printer entries, the
 * wording for the current printer, the feed that follows a choice of printer, the dirty flag and
 * the hint of the printer list. Most of the tests start from a state that is given a made-up
 * printer list, and the feed test reads stored settings instead. Settings are initialised and
 * English is set before each test, since labels and hints are compared as text.
 */
#include "ui/pages/shell/SettingsState.h"

#include "core/L.h"
#include "data/Settings.h"
#include "print/PrinterSettings.h"
#include "scan/ScannerSettings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui_kit/KitFonts.h"
#include "ui_kit/T.h"

#include <QRawFont>
#include <gtest/gtest.h>

using test_support::runTask;

namespace {

class SettingsStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(Settings::init());
        runTask(L::setLang("en"));
    }

    static SettingsState listing(const QStringList &names)
    {
        SettingsState s;
        QList<PrinterInfo> printers;
        // The third field is true for the first name only, because the list is still empty when
        // that entry is built.
        for (const QString &name : names)
            printers.append({name, "WIN:" + name, printers.isEmpty()});
        s.setPrinters(printers);
        return s;
    }

    static QStringList labels(const SettingsState &s)
    {
        QStringList out;
        for (const SheetEntry &e : s.sheetEntries())
            out << e.label;
        return out;
    }

    test_support::TempDataDir dir;
};

}

TEST_F(SettingsStateTest, ASheetPrinterWindowsNoLongerListsIsKeptAsTheLastEntryUnlessItOnlyDiffersInCase)
{
    const QString dialog = "Print dialog (choose the printer each time or save as PDF)";
    // "STORE" selects the listed "Store" at index 2 and adds nothing. "Gone" matches no entry, so
    // it is appended as a fourth one and selected at index 3.
    struct Case {
        QString stored;
        QStringList labels;
        int selected;
    } cases[] = {
        {"", {dialog, "Office", "Store"}, 0},
        {"Store", {dialog, "Office", "Store"}, 2},
        {"STORE", {dialog, "Office", "Store"}, 2},
        {"Gone", {dialog, "Office", "Store", "Gone (not available now)"}, 3},
    };
    for (const Case &c : cases) {
        SettingsState s = listing({"Office", "Store"});
        s.sheetPrinter = c.stored;
        EXPECT_EQ(labels(s), c.labels) << c.stored.toStdString();
        EXPECT_EQ(s.sheetIndex(), c.selected) << c.stored.toStdString();
        EXPECT_EQ(s.sheetEntries()[s.sheetIndex()].value.compare(c.stored, Qt::CaseInsensitive), 0);
    }
}

TEST_F(SettingsStateTest, TheCurrentPrinterNamesItsPaperAndSaysWhenWindowsNoLongerListsIt)
{
    SettingsState s = listing({"Counter"});
    EXPECT_EQ(s.curName(), "Not set, the system printers are used");
    EXPECT_EQ(s.curKind(), "No receipt printer: every report goes to the A4 printer below or the print dialog");
    EXPECT_FALSE(s.mayTest());

    s.choose("WIN:Counter", "Counter");
    EXPECT_EQ(s.curName(), "Counter");
    EXPECT_EQ(s.curKind(), QString::fromUtf8("Installed printer (thermal, silent direct send) · 80 mm paper"));
    // Only the width decides the paper named here; the chosen printer stays the same.
    s.width = SettingsState::narrowDots;
    EXPECT_EQ(s.curKind(), QString::fromUtf8("Installed printer (thermal, silent direct send) · 58 mm paper"));
    EXPECT_TRUE(s.mayTest());
    s.busy = true;
    EXPECT_FALSE(s.mayTest());

    // This name is not in the list given above, so it is marked as unavailable, yet the choice
    // itself is kept.
    s.choose("WIN:Back office", "Back office");
    EXPECT_EQ(s.curName(), "Back office (not available now)");
    s.choose("", "No receipt printer");
    EXPECT_EQ(s.printerName, "") << "no name is kept without a printer";
}

TEST_F(SettingsStateTest, ChoosingAPrinterSetsItsFeedOnlyWhileTheFeedWasNeverSavedNorTouched)
{
    struct Case {
        const char *name;
        bool saved;
        bool touched;
        int expected;
    } cases[] = {{"fresh", false, false, 4}, {"touched here", false, true, 7}, {"saved before", true, false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own data directory and a new init, so the feed saved by one case
        // cannot reach the next.
        test_support::TempDataDir fresh;
        runTask(Settings::init());
        PrinterSettings::setDefaultMac(PrinterSettings::innerId);
        if (c.saved)
            PrinterSettings::setFeedLines(2);
        SettingsState s;
        s.readSaved();
        EXPECT_EQ(s.feed, c.saved ? 2 : 6) << "the built-in printer feeds 6 by default";
        if (c.touched)
            s.setFeed(7);
        // Moving from the built-in printer to a listed one replaces the feed in the first case
        // only, 6 to 4. The 7 set here and the 2 saved earlier both survive.
        s.choose("WIN:Counter", "Counter");
        EXPECT_EQ(s.feed, c.expected);
    }
}

TEST_F(SettingsStateTest, ChangesWhileLoadingAreNotCountedAndSaveClearsTheStatus)
{
    SettingsState s;
    // Filling the page during loading can call changed() as well, and that must not make it dirty.
    s.loading = true;
    s.changed();
    EXPECT_FALSE(s.dirty);
    s.loading = false;
    s.changed();
    EXPECT_TRUE(s.dirty);
    EXPECT_EQ(s.status, "There are unsaved changes");
    s.save();
    EXPECT_FALSE(s.dirty);
    EXPECT_FALSE(s.status.has_value());
}

// The printer list's hint is true wherever the program runs, and every
// character of it is one the interface's own font draws.
TEST_F(SettingsStateTest, ThePrinterListsHintNamesNoPlatformAndDrawsInEveryLanguage)
{
    // The interface's font has to be pinned before it is looked up, or the check below could run
    // against another font.
    ASSERT_TRUE(KitFonts::pin());
    const QRawFont font = QRawFont::fromFont(T::reg(14).font, QFontDatabase::Arabic);
    ASSERT_TRUE(font.isValid());
    QStringList hints;
    // Two modes, three languages and an empty or filled list give twelve hints. The fatal
    // assertions stand above this loop, so none of them can return early and leave the mode
    // switched on for later tests.
    for (const bool orvane : {false, true}) {
        L::setOrvaneMode(orvane);
        for (const char *lang : {"ar", "en", "fr"}) {
            runTask(L::setLang(lang));
            hints << listing({}).listHint << listing({"Office"}).listHint;
        }
    }
    L::setOrvaneMode(false);
    for (const QString &hint : hints) {
        EXPECT_FALSE(hint.isEmpty());
        for (const char *platform : {"Windows", "ويندوز", "Linux", "CUPS"})
            EXPECT_FALSE(hint.contains(QString::fromUtf8(platform), Qt::CaseInsensitive)) << hint.toStdString();
        // Going by whole code points keeps a character outside the basic plane from being checked
        // as two surrogates. White space passes without needing a glyph.
        for (const char32_t c : hint.toUcs4())
            EXPECT_TRUE(QChar::isSpace(c) || font.supportsCharacter(uint(c)))
                << "U+" << std::hex << uint(c) << " in " << hint.toStdString();
    }
}
