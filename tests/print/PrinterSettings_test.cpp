/*
 * Tests the stored printer preferences from both directions: what the getters answer for an empty
 * store or an out-of-range value, and what the setters leave behind. Every test gets its own
 * fixture, whose SetUp runs Settings::init before any getter or setter is called. The two clamping
 * tests each bypass one half of PrinterSettings: raw values go in through PrefStore to test the
 * getters, and come out through Settings::integer to test the setters, so a clamp lost in one half
 * is not hidden by the other.
 */
#include "print/PrinterSettings.h"

#include "core/PrefStore.h"
#include "data/Settings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

class PrinterSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(Settings::init()); }
    TempDataDir dir;
};

TEST_F(PrinterSettingsTest, DefaultsOfAnEmptyStore)
{
    EXPECT_EQ(PrinterSettings::defaultMac(), "");
    EXPECT_EQ(PrinterSettings::defaultName(), "");
    EXPECT_EQ(PrinterSettings::widthDots(), 576);
    EXPECT_EQ(PrinterSettings::footerText(), "");
    EXPECT_TRUE(PrinterSettings::cutPaper());
    // The 4 lines expected next are a fallback, not a stored value, so feedSaved must stay false
    // here.
    EXPECT_FALSE(PrinterSettings::feedSaved());
    EXPECT_EQ(PrinterSettings::feedLines(), 4);
    EXPECT_EQ(PrinterSettings::copies(), 1);
    EXPECT_EQ(PrinterSettings::rasterMode(), 0);
    EXPECT_FALSE(PrinterSettings::printDirect());
    EXPECT_EQ(PrinterSettings::sheetPrinter(), "");
    EXPECT_FALSE(PrinterSettings::hasDefault());
    EXPECT_FALSE(PrinterSettings::anySet());
}

TEST_F(PrinterSettingsTest, FeedDefaultFollowsThePrinterUntilStored)
{
    PrinterSettings::setDefaultMac("SUNMI:INNER");
    EXPECT_EQ(PrinterSettings::feedLines(), 6);
    PrinterSettings::setDefaultMac("WIN:POS-80");
    EXPECT_EQ(PrinterSettings::feedLines(), 4);
    // Zero has to count as a stored choice: from here the default of the printer no longer
    // applies, and feedLines answers 0 instead of 4.
    PrinterSettings::setFeedLines(0);
    EXPECT_TRUE(PrinterSettings::feedSaved());
    EXPECT_EQ(PrinterSettings::feedLines(), 0);
}

TEST_F(PrinterSettingsTest, GettersClampWhatIsStored)
{
    struct Case {
        const char *key;
        PrefValue stored;
        int (*getter)();
        int expected;
    } cases[] = {
        {"EscPrinterFeed", qint64(12), PrinterSettings::feedLines, 8},
        {"EscPrinterFeed", qint64(-1), PrinterSettings::feedLines, 0},
        {"EscPrinterFeed", QString("3"), PrinterSettings::feedLines, 3},
        {"EscPrinterCopies", qint64(0), PrinterSettings::copies, 1},
        {"EscPrinterCopies", qint64(7), PrinterSettings::copies, 5},
        {"EscPrinterRaster", qint64(2), PrinterSettings::rasterMode, 1},
        {"EscPrinterRaster", qint64(-4), PrinterSettings::rasterMode, 0},
        {"EscPrinterWidth", qint64(384), PrinterSettings::widthDots, 384},
    };
    for (const auto &c : cases) {
        // The raw write skips the setters, so 12 really lies in the store and only the getter
        // turns it into 8. The text "3" must still be read as the number 3.
        PrefStore::write(c.key, c.stored);
        EXPECT_EQ(c.getter(), c.expected) << c.key << " " << c.stored.index();
    }
}

TEST_F(PrinterSettingsTest, SettersClampWhatTheyStore)
{
    PrinterSettings::setCopies(9);
    PrinterSettings::setFeedLines(-3);
    PrinterSettings::setRasterMode(5);
    PrinterSettings::setWidthDots(512);
    EXPECT_EQ(Settings::integer("EscPrinterCopies"), 5);
    EXPECT_EQ(Settings::integer("EscPrinterFeed"), 0);
    EXPECT_EQ(Settings::integer("EscPrinterRaster"), 1);
    EXPECT_EQ(Settings::integer("EscPrinterWidth"), 512);
    PrinterSettings::setCutPaper(false);
    PrinterSettings::setPrintDirect(true);
    PrinterSettings::setFooterText("Thanks\nCall 055 123");
    EXPECT_FALSE(PrinterSettings::cutPaper());
    EXPECT_TRUE(PrinterSettings::printDirect());
    EXPECT_EQ(PrinterSettings::footerText(), "Thanks\nCall 055 123");
}

TEST_F(PrinterSettingsTest, ReceiptPrinterIdsAndNames)
{
    EXPECT_EQ(PrinterSettings::winName("WIN:POS 80 (USB)"), "POS 80 (USB)");
    EXPECT_EQ(PrinterSettings::winName("SUNMI:INNER"), "SUNMI:INNER");
    EXPECT_EQ(PrinterSettings::winName("WIN:"), "");

    // hasDefault needs the exact, case-sensitive prefix WIN: with a name behind it, so "WIN:" and
    // "win:POS" fail. anySet is also satisfied by a sheet printer alone. Both values are written
    // for each row because the rows share one store.
    struct Case {
        const char *mac;
        const char *sheet;
        bool hasDefault;
        bool anySet;
    } cases[] = {
        {"WIN:", "", false, false},          {"WIN:POS", "", true, true}, {"SUNMI:INNER", "", false, false},
        {"SUNMI:INNER", "HP A4", false, true}, {"", "HP A4", false, true}, {"win:POS", "", false, false},
    };
    for (const auto &c : cases) {
        PrinterSettings::setDefaultMac(c.mac);
        PrinterSettings::setSheetPrinter(c.sheet);
        EXPECT_EQ(PrinterSettings::hasDefault(), c.hasDefault) << c.mac << " / " << c.sheet;
        EXPECT_EQ(PrinterSettings::anySet(), c.anySet) << c.mac << " / " << c.sheet;
    }

    // No name has been stored yet, so the name comes from the id without its prefix; a stored name
    // then takes precedence.
    EXPECT_EQ(PrinterSettings::displayName("WIN:POS-80"), "POS-80");
    PrinterSettings::setDefaultName("Counter printer");
    EXPECT_EQ(PrinterSettings::displayName("WIN:POS-80"), "Counter printer");
}
