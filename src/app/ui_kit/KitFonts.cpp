#include "ui_kit/KitFonts.h"

#include "core/AppAssets.h"
#include "ui_kit/T.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <array>

namespace {

constexpr std::array<const char *, 3> textFiles{
    "kit/fonts/plex/IBMPlexSansArabic-Regular.ttf",
    "kit/fonts/plex/IBMPlexSansArabic-SemiBold.ttf",
    "kit/fonts/plex/IBMPlexSansArabic-Bold.ttf",
};
constexpr const char *symbolFile = "kit/fonts/symbols/QelSymbols.ttf";

// The families the file added, or none when it was not there.
QStringList add(const char *asset)
{
    const std::optional<QByteArray> bytes = AppAssets::read(QString::fromLatin1(asset));
    if (!bytes)
        return {};
    const int id = QFontDatabase::addApplicationFontFromData(*bytes);
    return id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
}

struct Loaded {
    bool complete = false;
    QString textFamily;
};

Loaded loadAll()
{
    Loaded loaded;
    QStringList textFamilies;
    bool complete = true;
    for (const char *file : textFiles) {
        const QStringList families = add(file);
        complete = complete && !families.isEmpty();
        for (const QString &family : families)
            if (!textFamilies.contains(family))
                textFamilies.append(family);
    }
    complete = !add(symbolFile).isEmpty() && complete;
    // The licence keeps the name "Plex" for the unmodified files, so the kit's
    // family name is an alias of the family the files register.
    QFont::insertSubstitutions(T::family, textFamilies);
    loaded.complete = complete;
    loaded.textFamily = textFamilies.value(0);
    return loaded;
}

const Loaded &loaded()
{
    static const Loaded once = loadAll();
    return once;
}

}

bool KitFonts::load() { return loaded().complete; }

bool KitFonts::pin()
{
    const bool complete = load();
    QGuiApplication::setFont(T::reg(14).font);
    return complete;
}

QString KitFonts::textFamily() { return loaded().textFamily; }
