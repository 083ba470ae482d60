/*
 * Turns a design's paper setting and margins, plus a report's label settings, into millimetre
 * measures and a CSS page size. A width-by-height text is tried first, then a table of paper
 * names; a text that fits neither keeps the default 210 by 297. The order matters: the landscape
 * swap feeds the printable area, and that feeds the label width.
 */
#include "print/PageGeometry.h"

#include "print/NetFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

struct Paper {
    const char *name;
    double width;
    double height;
    bool roll;
};

// A4 has no row here: it matches nothing and so keeps the struct's defaults.
constexpr Paper papers[] = {
    {"A5", 148, 210, false},        {"A3", 297, 420, false},           {"LETTER", 215.9, 279.4, false},
    {"80MM", 80, 297, true},        {"58MM", 58, 297, true},           {"CONT9.5X11", 241.3, 279.4, false},
    {"CONT9.5X12", 241.3, 304.8, false}, {"CONT9.5X5.5", 241.3, 139.7, false}, {"CONT14.9X11", 377.8, 279.4, false},
    {"CONT15X11", 381, 279.4, false},
};

QString millimetres(double width, double height)
{
    return net_format::netNum(width) + QStringLiteral("mm ") + net_format::netNum(height) + QStringLiteral("mm");
}

}

PageGeometry PageGeometry::of(const PrintDesign &design, const ReportLayout &layout)
{
    // Takes "100x150" or "62.5X40"; a sign, an inner space or a unit makes the match fail.
    static const QRegularExpression bySize(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)[xX]([0-9]+(?:\\.[0-9]+)?)$"));
    PageGeometry g;
    const QString paper = design.paperSize.trimmed();
    const QString name = paper.toUpper();
    const QRegularExpressionMatch size = bySize.match(paper);
    const bool landscape = design.orientation == 1;
    if (size.hasMatch()) {
        g.width = size.captured(1).toDouble();
        g.height = size.captured(2).toDouble();
    } else {
        for (const Paper &known : papers)
            if (name == QLatin1String(known.name)) {
                g.width = known.width;
                g.height = known.height;
                g.roll = known.roll;
            }
    }
    // A roll keeps its width under landscape, while 100x150 becomes 150 by 100.
    if (landscape && !g.roll)
        std::swap(g.width, g.height);

    const QString turned = landscape ? QStringLiteral(" landscape") : QString();
    // Named sizes carry the word "landscape"; measured ones were already swapped above, so
    // CONT9.5X11 turned gives "279.4mm 241.3mm".
    if (!size.hasMatch() && (name == u"A4" || name == u"A5" || name == u"A3"))
        g.cssSize = name + turned;
    else if (!size.hasMatch() && name == u"LETTER")
        g.cssSize = QStringLiteral("letter") + turned;
    else if (size.hasMatch() || name.startsWith(u"CONT"))
        g.cssSize = millimetres(g.width, g.height);
    else
        g.cssSize = QStringLiteral("auto");

    g.contentW = g.width - design.marginLeft - design.marginRight;
    g.contentH = g.height - design.marginTop - design.marginBottom;

    g.cols = layout.labelCols < 2 ? 1 : layout.labelCols;
    if (g.grid()) {
        g.gapX = layout.labelGapX > 0 ? layout.labelGapX : 0;
        g.gapY = layout.labelGapY > 0 ? layout.labelGapY : 0;
    }
    // Three columns with 5 mm gaps on 190 mm give (190 - 10) / 3 = 60 mm; the floor of 5 keeps the
    // width positive when gaps or margins eat up the row.
    g.labelW = std::max((g.contentW - double(g.cols - 1) * g.gapX) / double(g.cols), 5.0);
    return g;
}

QString PageGeometry::rollSize(double sheetHeight) const { return millimetres(width, sheetHeight); }
