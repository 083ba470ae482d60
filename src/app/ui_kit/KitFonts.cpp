#include "ui_kit/KitFonts.h"

#include "core/AppAssets.h"
#include "ui_kit/T.h"

#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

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
    QStringList textFamilies;
};

// Fit for a worker: the font database takes files from any thread.
Loaded loadAll()
{
    Loaded loaded;
    bool complete = true;
    for (const char *file : textFiles) {
        const QStringList families = add(file);
        complete = complete && !families.isEmpty();
        for (const QString &family : families)
            if (!loaded.textFamilies.contains(family))
                loaded.textFamilies.append(family);
    }
    loaded.complete = !add(symbolFile).isEmpty() && complete;
    return loaded;
}

QFuture<Loaded> &ahead()
{
    static QFuture<Loaded> running;
    return running;
}

bool &made()
{
    static bool once = false;
    return once;
}

const Loaded &loaded()
{
    static const Loaded once = [] {
        Loaded files = ahead().isValid() ? ahead().result() : loadAll();
        // The licence keeps the name "Plex" for the unmodified files, so the kit's
        // family name is an alias of the family the files register.
        QFont::insertSubstitutions(T::family, files.textFamilies);
        made() = true;
        return files;
    }();
    return once;
}

}

void KitFonts::loadAhead()
{
    if (!made() && !ahead().isValid())
        ahead() = QtConcurrent::run(loadAll);
}

bool KitFonts::load() { return loaded().complete; }

bool KitFonts::pin()
{
    const bool complete = load();
    QGuiApplication::setFont(T::reg(14).font);
    return complete;
}

QString KitFonts::textFamily() { return loaded().textFamilies.value(0); }
