#include "print/BarcodeFonts.h"

#include "core/AppAssets.h"
#include "core/Crash.h"
#include "print/BarcodeFontLoad.h"
#include "print/ReportFormula.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <array>
#include <chrono>
#include <utility>

namespace {

struct FontFile {
    const char16_t *family;
    const char16_t *asset;
};

constexpr std::array<FontFile, 3> fonts{{
    {u"3 of 9 Barcode", u"assets/fonts/barcode/3of9barcode.ttf"},
    {u"Libre Barcode 39", u"assets/fonts/barcode/LibreBarcode39-Regular.ttf"},
    {u"Libre Barcode 39 Text", u"assets/fonts/barcode/LibreBarcode39Text-Regular.ttf"},
}};

QString folded(const QString &name)
{
    return report_formula::netUpperInvariant(report_formula::netTrim(name));
}

}

QHash<QString, QByteArray> &BarcodeFonts::_bytes()
{
    static QHash<QString, QByteArray> bytes;
    return bytes;
}

std::shared_ptr<BarcodeFontLoad> &BarcodeFonts::_pending()
{
    static std::shared_ptr<BarcodeFontLoad> pending;
    return pending;
}

int &BarcodeFonts::_loadsStarted()
{
    static int count = 0;
    return count;
}

QCoro::Task<> BarcodeFonts::ensureLoaded()
{
    if (_bytes().size() == qsizetype(fonts.size()))
        co_return;
    if (!_pending()) {
        _pending() = std::make_shared<BarcodeFontLoad>();
        ++_loadsStarted();
        Crash::run(_loadMissing(_pending()), QStringLiteral("BarcodeFonts"));
    }
    const std::shared_ptr<BarcodeFontLoad> load = _pending();
    if (load && !load->done)
        co_await qCoro(load.get(), &BarcodeFontLoad::finished);
}

QCoro::Task<> BarcodeFonts::_loadMissing(std::shared_ptr<BarcodeFontLoad> load)
{
    for (const FontFile &font : fonts) {
        const QString family = QString::fromUtf16(font.family);
        if (_bytes().contains(family))
            continue;
        // One file per turn of the event loop, so a screen opening meanwhile stays responsive.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (const std::optional<QByteArray> bytes = AppAssets::read(QString::fromUtf16(font.asset)))
            _bytes().insert(family, *bytes);
    }
    load->done = true;
    if (_pending() == load)
        _pending().reset();
    emit load->finished();
}

std::optional<QString> BarcodeFonts::canonical(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const QString wanted = folded(*name);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const FontFile &font : fonts) {
        const QString family = QString::fromUtf16(font.family);
        if (folded(family) == wanted)
            return family;
    }
    return std::nullopt;
}

bool BarcodeFonts::isBarcode(const std::optional<QString> &name) { return canonical(name).has_value(); }

QStringList BarcodeFonts::usedBy(const QList<std::optional<QString>> &families)
{
    QStringList used;
    for (const std::optional<QString> &family : families)
        if (const std::optional<QString> name = canonical(family); name && !used.contains(*name))
            used.append(*name);
    return used;
}

QString BarcodeFonts::fontFaceCss(const QStringList &canonicalNames)
{
    QString css;
    for (const QString &name : canonicalNames) {
        const auto found = _bytes().constFind(name);
        if (found == _bytes().cend())
            continue;
        css += QStringLiteral("@font-face{font-family:\"") + name + QStringLiteral("\";src:url(data:font/ttf;base64,")
            + QString::fromLatin1(found->toBase64())
            + QStringLiteral(") format(\"truetype\");font-display:block;}\n");
    }
    return css;
}

QString BarcodeFonts::code39(const QString &text)
{
    const QString upper = folded(text);
    if (upper.isEmpty())
        return {};
    if (upper.size() >= 2 && upper.startsWith(u'*') && upper.endsWith(u'*'))
        return upper;
    qsizetype from = 0;
    qsizetype to = upper.size();
    while (from < to && upper[from] == u'*')
        ++from;
    while (to > from && upper[to - 1] == u'*')
        --to;
    return u'*' + upper.mid(from, to - from) + u'*';
}

QString BarcodeFonts::text(const std::optional<QString> &family, const QString &value)
{
    const std::optional<QString> name = canonical(family);
    if (!name)
        return value;
    QString framed = code39(value);
    return framed.replace(u' ', *name == u"3 of 9 Barcode" ? QChar(u'!') : QChar(0x00C2));
}

bool BarcodeFonts::isLoaded(const QString &canonicalName) { return _bytes().contains(canonicalName); }

int BarcodeFonts::loadsStarted() { return _loadsStarted(); }

void BarcodeFonts::resetForTest()
{
    _bytes().clear();
    _pending().reset();
    _loadsStarted() = 0;
}
