/*
 * Recognises barcode font names, turns values into framed Code 39 text and writes loaded fonts
 * into CSS. Names are matched without regard to case or outer spaces and replaced by the spelling
 * in the font table. That spelling is also the key of the shared byte store, so callers pass names
 * through canonical or usedBy before asking for CSS.
 */
#include "print/BarcodeFonts.h"

#include "print/BarcodeFontFile.h"
#include "print/ReportFormula.h"

namespace {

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

std::optional<QString> BarcodeFonts::canonical(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const QString wanted = folded(*name);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const BarcodeFontFile &font : barcodeFontFiles) {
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
        // A font whose bytes are not loaded gets no rule, so loading has to finish before the page
        // is built.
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
    // Text already framed is kept, so framing twice does not double the asterisks.
    if (upper.size() >= 2 && upper.startsWith(u'*') && upper.endsWith(u'*'))
        return upper;
    // Stray asterisks at either end go first: "*ab" is upper-cased, stripped to "AB" and framed as
    // "*AB*".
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
    // Spaces are replaced after framing by the character chosen for that font, so "a b" in "3 of 9
    // Barcode" becomes "*A!B*".
    return framed.replace(u' ', *name == u"3 of 9 Barcode" ? QChar(u'!') : QChar(0x00C2));
}

bool BarcodeFonts::isLoaded(const QString &canonicalName) { return _bytes().contains(canonicalName); }
