#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The Code 39 barcode fonts that report designs may name: loaded once from
// the application's assets and embedded into every page that uses them.
class BarcodeFontLoad;

class BarcodeFonts {
public:
    // Loads whatever font file is still missing; callers that arrive while a
    // load runs wait for that same load. Never fails: a file that cannot be
    // read stays missing and is tried again next time.
    static QCoro::Task<> ensureLoaded();

    static std::optional<QString> canonical(const std::optional<QString> &name);
    static bool isBarcode(const std::optional<QString> &name);
    // The supported fonts among the names, each once, in order of first appearance.
    static QStringList usedBy(const QList<std::optional<QString>> &families);
    // The @font-face rules of those of the fonts whose bytes are loaded.
    static QString fontFaceCss(const QStringList &canonicalNames);
    static QString code39(const QString &text);
    // What an element with this font family shows for the value.
    static QString text(const std::optional<QString> &family, const QString &value);

    static bool isLoaded(const QString &canonicalName);
    // How many loads have been started; the sharing of one load shows in it.
    static int loadsStarted();
    static void resetForTest();

private:
    static QCoro::Task<> _loadMissing(std::shared_ptr<BarcodeFontLoad> load);

    static QHash<QString, QByteArray> &_bytes();
    static std::shared_ptr<BarcodeFontLoad> &_pending();
    static int &_loadsStarted();
};
