/*
 * Decides which bands appear on a sheet and adds up their heights. A band's own setting is first
 * normalised to one of five rules, which is then tested against the sheet's position. Heights and
 * the head and foot totals rest on that test, so a hidden band takes no room.
 */
#include "print/BandPrint.h"

#include <QStringList>

QString BandPrint::rule(const QString &name, const std::optional<QString> &printOn)
{
    if (name == u"detail")
        return QStringLiteral("all");
    static const QStringList rules{"all", "first", "last", "notFirst", "notLast"};
    // An unknown setting falls through to the defaults below, while "NOTFIRST" is returned as
    // "notFirst".
    if (printOn)
        for (const QString &known : rules)
            if (known.toLower() == printOn->toLower())
                return known;
    if (name == u"reportHeader")
        return QStringLiteral("first");
    if (name == u"reportFooter")
        return QStringLiteral("last");
    return QStringLiteral("all");
}

bool BandPrint::prints(const QString &name, bool first, bool last) const
{
    const ReportLayout::Band *band = layout_.shown(name);
    if (!band)
        return false;
    const QString when = rule(name, band->printOn);
    // A lone sheet is both first and last, so "notFirst" and "notLast" bands stay off it.
    return when == u"all" || (when == u"first" && first) || (when == u"last" && last)
        || (when == u"notFirst" && !first) || (when == u"notLast" && !last);
}

double BandPrint::height(const QString &name, bool first, bool last) const
{
    return prints(name, first, last) ? layout_.shown(name)->height : 0;
}

double BandPrint::heads(bool first, bool last) const
{
    return height("reportHeader", first, last) + height("pageHeader", first, last)
        + height("columnHeader", first, last);
}

double BandPrint::foots(bool first, bool last) const
{
    return height("pageFooter", first, last) + height("reportFooter", first, last);
}
