/*
 * Checks the path from a font name in a print layout to a barcode a scanner can read. Names are
 * first matched to a canonical spelling, text is framed for Code 39, and loaded fonts are handed
 * out as CSS rules with the font file embedded. The rules depend on ensureLoaded having finished,
 * so the tests run that task first, except where they look at the state before it. The load counts
 * assume that a test starts with nothing loaded. The last test joins all the steps and decodes the
 * drawn result.
 */
#include "print/BarcodeFonts.h"

#include "core/AppAssets.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include "support/QtPrinters.h"
#include "Zbar.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QStringList allFonts{"3 of 9 Barcode", "Libre Barcode 39", "Libre Barcode 39 Text"};

class BarcodeFontsTest : public ::testing::Test {
protected:
    test_support::TempDataDir data;
};

// A copy of the font assets without the named files.
void copyAssetsWithout(const QString &root, const QStringList &left)
{
    // QFile::copy does not create directories, so the folder has to exist before the first copy.
    QDir().mkpath(root + "/assets/fonts/barcode");
    for (const char *file : {"3of9barcode.ttf", "LibreBarcode39-Regular.ttf", "LibreBarcode39Text-Regular.ttf"})
        if (!left.contains(file))
            QFile::copy(QString(":/assets/fonts/barcode/") + file, root + "/assets/fonts/barcode/" + file);
}

QImage drawn(const QString &family, const QString &text)
{
    QImage image(1400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(120);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The rectangle starts 50 pixels in from the left and ends 50 before the right edge, which
    // keeps white space on both sides of the bars for the decoder.
    painter.drawText(QRect(50, 20, 1300, 160), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

}

TEST_F(BarcodeFontsTest, NamesAreRecognised)
{
    struct Case {
        std::optional<QString> name;
        std::optional<QString> canonical;
    } cases[] = {
        {QString("libre barcode 39"), QString("Libre Barcode 39")},
        {QString("  3 OF 9 BARCODE \t"), QString("3 of 9 Barcode")},
        {QString("Libre Barcode 39 text"), QString("Libre Barcode 39 Text")},
        {QString("Libre Barcode 39 Extended"), std::nullopt},
        {QString("Arial"), std::nullopt},
        {QString("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BarcodeFonts::canonical(c.name), c.canonical) << c.name.value_or("<none>").toStdString();
        EXPECT_EQ(BarcodeFonts::isBarcode(c.name), c.canonical.has_value());
    }
    // Names come back in canonical spelling and in order of first appearance. The capitalised
    // "LIBRE BARCODE 39" is the same font as the first entry, so it adds nothing, and Arial and
    // the missing name drop out.
    EXPECT_EQ(BarcodeFonts::usedBy({QString("Libre Barcode 39"), QString("Arial"), std::nullopt,
                                    QString("LIBRE BARCODE 39"), QString("3 of 9 Barcode")}),
              QStringList({"Libre Barcode 39", "3 of 9 Barcode"}));
}

TEST_F(BarcodeFontsTest, Code39Framing)
{
    // Text that already has a star at both ends is left alone, even with a doubled one as in
    // "**AB*". Otherwise stray stars go before framing: "**AB" becomes "AB" and then "*AB*". A
    // lone star does not count as a frame and gives "**", while blank text gives no frame at all.
    struct Case {
        const char *text;
        const char *framed;
    } cases[] = {
        {"abc-12", "*ABC-12*"}, {"*ABC*", "*ABC*"}, {"**AB*", "**AB*"}, {"**AB", "*AB*"},
        {"*", "**"},            {"   ", ""},        {" x1 ", "*X1*"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BarcodeFonts::code39(c.text), c.framed) << c.text;

    EXPECT_EQ(BarcodeFonts::text(QString("Libre Barcode 39"), "A B"), QString("*A") + QChar(0xC2) + "B*");
    EXPECT_EQ(BarcodeFonts::text(QString("libre barcode 39 text"), "a b"), QString("*A") + QChar(0xC2) + "B*");
    EXPECT_EQ(BarcodeFonts::text(QString("3 of 9 Barcode"), "A B"), "*A!B*");
    EXPECT_EQ(BarcodeFonts::text(QString("Arial"), "a b"), "a b");
    EXPECT_EQ(BarcodeFonts::text(std::nullopt, "a b"), "a b");
}

TEST_F(BarcodeFontsTest, RulesOnlyForLoadedFonts)
{
    EXPECT_EQ(BarcodeFonts::fontFaceCss(allFonts), QString());
    test_support::runTask(BarcodeFonts::ensureLoaded());
    // The names are passed in a different order from allFonts, so the checks below also show that
    // the rules follow the argument.
    const QString css = BarcodeFonts::fontFaceCss({"Libre Barcode 39", "3 of 9 Barcode"});
    const QStringList rules = css.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rules.size(), 2);
    EXPECT_TRUE(rules[0].startsWith("@font-face{font-family:\"Libre Barcode 39\";src:url(data:font/ttf;base64,"));
    EXPECT_TRUE(rules[1].startsWith("@font-face{font-family:\"3 of 9 Barcode\";"));
    EXPECT_TRUE(rules[1].endsWith(") format(\"truetype\");font-display:block;}"));
    // The base64 alphabet has no closing parenthesis, so the first one after the marker ends the
    // data.
    const QString base64 = rules[0].section("base64,", 1).section(')', 0, 0);
    QFile asset(":/assets/fonts/barcode/LibreBarcode39-Regular.ttf");
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(base64.toLatin1()), asset.readAll());
}

TEST_F(BarcodeFontsTest, ConcurrentCallersShareOneLoad)
{
    // Both tasks are created before either is run to its end, so the second call meets a load that
    // is still unfinished.
    auto first = BarcodeFonts::ensureLoaded();
    auto second = BarcodeFonts::ensureLoaded();
    EXPECT_FALSE(BarcodeFonts::isLoaded("Libre Barcode 39 Text"));
    test_support::runTask(std::move(first));
    test_support::runTask(std::move(second));
    // One load covers all three fonts; the counter does not count files.
    EXPECT_EQ(BarcodeFonts::loadsStarted(), 1);
    for (const QString &font : allFonts)
        EXPECT_TRUE(BarcodeFonts::isLoaded(font)) << font.toStdString();
    test_support::runTask(BarcodeFonts::ensureLoaded());
    EXPECT_EQ(BarcodeFonts::loadsStarted(), 1) << "nothing left to load";
}

TEST_F(BarcodeFontsTest, AFontThatFailedIsTriedAgain)
{
    QTemporaryDir assets;
    copyAssetsWithout(assets.path(), {"LibreBarcode39-Regular.ttf"});
    // The root has to change before ensureLoaded, which would otherwise find all three files.
    AppAssets::setRootForTest(assets.path());
    test_support::runTask(BarcodeFonts::ensureLoaded());
    EXPECT_FALSE(BarcodeFonts::isLoaded("Libre Barcode 39"));
    EXPECT_TRUE(BarcodeFonts::isLoaded("3 of 9 Barcode"));
    EXPECT_EQ(BarcodeFonts::fontFaceCss({"Libre Barcode 39"}), QString());

    QFile::copy(":/assets/fonts/barcode/LibreBarcode39-Regular.ttf",
                assets.path() + "/assets/fonts/barcode/LibreBarcode39-Regular.ttf");
    // A failed font must not be remembered as done: this call starts a second load, whereas a call
    // after full success starts none.
    test_support::runTask(BarcodeFonts::ensureLoaded());
    EXPECT_TRUE(BarcodeFonts::isLoaded("Libre Barcode 39"));
    EXPECT_EQ(BarcodeFonts::loadsStarted(), 2);
}

// The shipped files must really draw Code 39 from the framed text.
TEST_F(BarcodeFontsTest, FontsDrawReadableCode39)
{
    for (const QString &family : allFonts) {
        test_support::runTask(BarcodeFonts::ensureLoaded());
        const QString css = BarcodeFonts::fontFaceCss({family});
        // The font is taken from the CSS rule and not from the asset, so the embedded copy is the
        // one drawn and decoded.
        const QByteArray bytes = QByteArray::fromBase64(css.section("base64,", 1).section(')', 0, 0).toLatin1());
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        ASSERT_GE(id, 0) << family.toStdString();
        // If the font's own family name differed from the rule's, QFont would fall back to another
        // font and draw plain letters.
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(id).value(0), family);
        const auto read = zbarDecode(drawn(family, BarcodeFonts::text(family, "AB-12 X")));
        ASSERT_TRUE(read.has_value()) << family.toStdString();
        // The decoder drops the framing stars and reads the substitute character as a space again.
        EXPECT_EQ(*read, "AB-12 X") << family.toStdString();
        QFontDatabase::removeApplicationFont(id);
    }
}
