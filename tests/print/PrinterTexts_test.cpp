#include "core/L.h"
#include "ui/Glyph.h"
#include "ui_kit/KitFonts.h"
#include "ui_kit/T.h"

#include <QFontDatabase>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// The texts of printers and printing, in both tables and every language.
QList<std::pair<QString, QString>> printerTexts()
{
    QList<std::pair<QString, QString>> texts;
    for (const bool overlay : {false, true})
        for (const QString &key : overlay ? L::overlayKeys() : L::mainKeys())
            if (key.startsWith(QLatin1String("win.")) || key.startsWith(QLatin1String("prn.")) ||
                key.startsWith(QLatin1String("set.")))
                for (const QString &text : L::textsOf(key, overlay))
                    texts.append({key, text});
    return texts;
}

// They are read on any machine the program runs on, drawn in the interface's own font: a
// leading symbol the kit shows as an icon is the only character it need not have.
TEST(PrinterTexts, NameNoPlatformAndDrawInTheKitsFont)
{
    ASSERT_TRUE(KitFonts::pin());
    const QRawFont font = QRawFont::fromFont(T::reg(14).font, QFontDatabase::Arabic);
    ASSERT_TRUE(font.isValid());
    const QList<std::pair<QString, QString>> texts = printerTexts();
    ASSERT_GT(texts.size(), 100);
    for (const auto &[key, text] : texts) {
        for (const char *platform : {"Windows", "ويندوز", "Linux", "لينكس", "CUPS", "WebView"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(platform), Qt::CaseInsensitive))
                << key.toStdString() << ": " << text.toStdString();
        const GlyphLead lead = Glyph::lead(text);
        for (const char32_t c : (lead.icon ? lead.rest : text).toUcs4())
            EXPECT_TRUE(QChar::isSpace(c) || font.supportsCharacter(uint(c)))
                << "U+" << std::hex << uint(c) << " in " << key.toStdString() << ": " << text.toStdString();
    }
}

}
