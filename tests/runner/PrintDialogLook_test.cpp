#include "HostFixture.h"

#include "RorodApp.h"
#include "core/L.h"
#include "print/PrintEngine.h"
#include "support/ScreenLook.h"
#include "ui_kit/T.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTranslator>

#include <gmock/gmock.h>

using test_support::runTask;

namespace {

const char *document = "<html><body><div class=\"page\" style=\"width:210mm;height:297mm\"><p>x</p></div></body></html>";

QPrintDialog *shownPrintDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// What Qt's own Arabic file says, read apart from what the program installed.
QString qtArabic(const char *context, const char *source)
{
    QTranslator translator;
    if (!translator.load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return {};
    return translator.translate(context, source);
}

bool hasArabicLetter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}

QString shownText(const QAbstractButton *button) { return QString(button->text()).remove(u'&'); }

// The room a push button's label has inside its bevel beside its icon, as the style lays it out.
int labelRoom(const QPushButton *button)
{
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return button->width() - margin - icon;
}

}

// The print dialog the engine opens speaks the interface language in Qt's
// own words, in the program's font, and every button shows its whole label.
TEST_F(HostFixture, ThePrintDialogIsInTheInterfaceLanguageWithWholeButtonLabels)
{
    const QString arabicCancel = qtArabic("QPlatformTheme", "Cancel");
    ASSERT_FALSE(arabicCancel.isEmpty()) << "Qt's Arabic texts are missing: scripts/setup installs them";
    test_support::useLook("en", "teal");
    RorodApp::loginPage = [] { return new QWidget; };
    RorodApp root;
    PrintEngine engine;
    runTask(engine.load(document), callBound);

    for (const char *lang : {"ar", "en"}) {
        // Changed while the program runs, as the settings screen does.
        runTask(L::setLang(lang));
        runTask(engine.showDialog(), callBound);
        QPrintDialog *dialog = shownPrintDialog();
        ASSERT_NE(dialog, nullptr) << lang;
        test_support::grabShot(dialog);

        auto *box = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        const QPushButton *cancel = box->button(QDialogButtonBox::Cancel);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(shownText(cancel), lang == std::string_view("ar") ? arabicCancel : QStringLiteral("Cancel"));
        EXPECT_EQ(dialog->layoutDirection(), L::dir()) << lang;
        EXPECT_EQ(QFontInfo(dialog->font()).family(), QFontInfo(T::reg(14).font).family()) << lang;

        for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
            const QString text = shownText(button);
            if (!button->isVisible() || text.isEmpty())
                continue;
            const int needed = QFontMetrics(button->font()).horizontalAdvance(text);
            EXPECT_GE(labelRoom(button), needed) << lang << " " << text.toStdString() << " is cut";
            EXPECT_GE(button->width(), button->sizeHint().width()) << lang << " " << text.toStdString();
            // Qt lays a right-to-left label out past the button's edge beside an icon.
            EXPECT_TRUE(button->icon().isNull()) << lang << " " << text.toStdString() << " has an icon";
            const bool hasWord = text.contains(QRegularExpression(QStringLiteral("\\w")));
            if (lang == std::string_view("ar")) {
                EXPECT_TRUE(hasArabicLetter(text) || !hasWord) << text.toStdString() << " is left in English";
            }
        }
        // Qt's Arabic labels mark a shortcut letter inside their words: underlined, it
        // would break the word's joined letters apart.
        EXPECT_EQ(dialog->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, cancel), 0);
        test_support::saveShot(dialog, QStringLiteral("screen-print-dialog-%1").arg(lang));
        dialog->reject();
    }
}
