/*
 * Sets Qt's default locale, layout direction and translator for a language. Locale and direction
 * are set on every call, the translator only when the language differs from the one recorded in
 * state(). Only a successful installation is recorded, so a language whose file was not found is
 * tried again at the next call.
 */
#include "ui/QtTexts.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
    QString lang;
};

Installed &state()
{
    static Installed state;
    return state;
}

void drop()
{
    Installed &current = state();
    if (current.translator)
        QCoreApplication::removeTranslator(current.translator.get());
    current.translator.reset();
    current.lang.clear();
}

// Qt's folder on Linux; the Windows build ships the files in a folder beside
// the program instead, which Qt's own path does not name.
bool load(QTranslator &translator, const QString &lang)
{
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    // The first folder with a match wins; for "fr" the file looked for is qt_fr.qm.
    for (const QString &folder : folders)
        if (translator.load(QLocale(lang), QStringLiteral("qt"), QStringLiteral("_"), folder))
            return true;
    return false;
}

}

void QtTexts::use(const QString &lang)
{
    QLocale::setDefault(QLocale(lang));
    QGuiApplication::setLayoutDirection(lang == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    if (state().lang == lang)
        return;
    // The old translator goes before the new one is sought, so English or a failed load leaves
    // Qt's built-in English texts.
    drop();
    if (lang == u"en")
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!load(*translator, lang))
        return;
    QCoreApplication::installTranslator(translator.get());
    // Qt does not take ownership of an installed translator, so state() has to keep it alive.
    state() = {std::move(translator), lang};
}

void QtTexts::resetForTest() { drop(); }
