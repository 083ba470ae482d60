/*
 * Checks how a report design is read and measured: the JSON becomes a ReportLayout, which then
 * feeds the rules for where a band prints and the millimetre sizes of page and label grid. The
 * tests are mostly tables of cases passed through one static call. _parse comes first in several
 * of them, so a fault in reading shows up in the band and grid tests too.
 */
#include "print/BandPrint.h"
#include "print/PageGeometry.h"
#include "print/PrintDesign.h"
#include "print/ReportRenderer.h"

#include "net/PrintReportItem.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The label gaps are not looked at, so a layout holding nothing but gaps counts as empty here.
bool isEmptyLayout(const ReportLayout &l)
{
    return l.bands.isEmpty() && l.elements.isEmpty() && l.labelCols == 0 && !l.detailWrap && !l.lang;
}

const char *withBands = R"({"labelCols":2,"bands":{"detail":{"height":7}},"elements":[{"band":"detail","type":"label"}]})";

}

TEST(ReportLayout, StrictReadingDropsTheWholeLayout)
{
    // The object cases set labelCols, so a 0 afterwards shows that the whole layout went and not
    // just the bad value. Numbers may come as text ("2", "7.5"), but 2.0 is refused as a whole
    // number and "tall" as a height. Null passes for a band or a font, where the number 7 and the
    // text "Arial" do not.
    struct Case {
        const char *json;
        bool empty;
    } cases[] = {
        {R"({"labelCols":2})", false},
        {R"({"labelCols":"2"})", false},
        {R"({"labelCols":2.0})", true},
        {R"({"labelCols":2,"bands":{"detail":{"height":7,"visible":"true"}}})", true},
        {R"({"labelCols":2,"bands":{"detail":{"height":"7.5"}}})", false},
        {R"({"labelCols":2,"bands":{"detail":{"height":"tall"}}})", true},
        {R"({"labelCols":2,"bands":{"detail":null}})", false},
        {R"({"labelCols":2,"bands":{"detail":7}})", true},
        {R"({"labelCols":2,"bands":[]})", true},
        {R"({"labelCols":2,"elements":{}})", true},
        {R"({"labelCols":2,"elements":[7]})", true},
        {R"({"labelCols":2,"elements":[{"rotate":90.5}]})", true},
        {R"({"labelCols":2,"elements":[{"font":"Arial"}]})", true},
        {R"({"labelCols":2,"elements":[{"font":null,"text":"x"}]})", false},
        {R"({"labelCols":2,"elements":[{"border":1}]})", true},
        {R"({"labelCols":2,"lang":5})", true},
        {R"({"labelCols":2,"bands":{"detail":{"height":7}})", true},  // syntax error
        {"null", true},
        {"[1,2]", true},
        {"   ", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isEmptyLayout(ReportRenderer::_parse(QString(c.json))), c.empty) << c.json;
    EXPECT_TRUE(isEmptyLayout(ReportRenderer::_parse(std::nullopt)));
    EXPECT_EQ(ReportRenderer::_parse(QString(R"({"labelCols":" 3 "})")).labelCols, 3);
}

TEST(ReportLayout, KeysIgnoreCaseButNamesDoNot)
{
    // Keys match in any case, so Bands and HEIGHT are read, but Detail and detail are band names
    // and stay two entries. The closing "ELEMENTS": null wipes the list read before it while the
    // earlier values stay.
    const ReportLayout l = ReportRenderer::_parse(QString(R"({
        "LabelCols": 2, "LABELCOLS": 4, "DetailWrap": true, "labelgapx": "1.5",
        "Bands": {"Detail": {"Height": 9}, "detail": {"HEIGHT": 7, "PrintOn": "NOTFIRST"}},
        "elements": [{"BAND": "detail", "Type": "text", "X": 3, "Binding": "line.Qty",
                      "FONT": {"Size": 9, "BOLD": true, "Family": "Arial"}, "BorderW": 2, "borderColor": "#f00"}],
        "ELEMENTS": null })"));
    EXPECT_EQ(l.labelCols, 4) << "the later of two keys that differ in case wins";
    EXPECT_TRUE(l.detailWrap);
    EXPECT_EQ(l.labelGapX, 1.5);
    ASSERT_EQ(l.bands.size(), 2);
    EXPECT_EQ(l.bands.value("Detail").height, 9);
    EXPECT_EQ(l.bands.value("detail").height, 7);
    EXPECT_EQ(l.bands.value("detail").printOn, QString("NOTFIRST"));
    EXPECT_TRUE(l.bands.value("detail").visible);
    EXPECT_TRUE(l.elements.isEmpty()) << "a null elements value ends the reading";

    // Swaps the tail of withBands for more keys; the new piece starts with a bare "text" because
    // "type": already stands before it.
    const ReportLayout e = ReportRenderer::_parse(QString(withBands).replace("\"label\"}", R"("text","X":3,"Binding":"line.Qty","FONT":{"Size":9,"BOLD":true},"BorderW":2,"bordercolor":"#f00"})"));
    ASSERT_EQ(e.elements.size(), 1);
    const ReportLayout::Element &el = e.elements[0];
    EXPECT_EQ(el.band, QString("detail"));
    EXPECT_EQ(el.type, QString("text"));
    EXPECT_EQ(el.x, 3);
    EXPECT_EQ(el.binding, QString("line.Qty"));
    ASSERT_TRUE(el.font.has_value());
    EXPECT_EQ(el.font->size, 9);
    EXPECT_TRUE(el.font->bold);
    EXPECT_EQ(el.borderW, 2);
    EXPECT_EQ(el.borderColor, QString("#f00"));
}

TEST(ReportLayout, BandRules)
{
    // NOTFIRST comes back as notFirst. With no printOn, or an unknown word such as sometimes, the
    // band's default holds: reportHeader first, reportFooter last. The detail band keeps all even
    // when told first.
    struct Case {
        const char *band;
        std::optional<QString> printOn;
        const char *rule;
    } cases[] = {
        {"pageHeader", QString("NOTFIRST"), "notFirst"}, {"pageHeader", std::nullopt, "all"},
        {"reportHeader", std::nullopt, "first"},         {"reportFooter", std::nullopt, "last"},
        {"reportFooter", QString("sometimes"), "last"},  {"detail", QString("first"), "all"},
        {"pageFooter", QString("notlast"), "notLast"},   {"columnHeader", QString("LAST"), "last"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BandPrint::rule(c.band, c.printOn), c.rule) << c.band;

    const ReportLayout l = ReportRenderer::_parse(QString(R"({"bands":{
        "pageHeader":{"height":5,"printOn":"notFirst"}, "pageFooter":{"height":4,"printOn":"notLast"},
        "reportHeader":{"height":30}, "reportFooter":{"height":40,"visible":false}, "columnHeader":{"height":2}}})"));
    const BandPrint bands(l);
    // The arguments are first sheet and last sheet. On a sheet that is both, pageHeader is out and
    // 30 + 2 = 32 remain; on a middle one reportHeader is out and 5 + 2 = 7 remain.
    EXPECT_EQ(bands.heads(true, true), 32);
    EXPECT_EQ(bands.heads(false, false), 7);
    EXPECT_EQ(bands.foots(true, false), 4);
    EXPECT_EQ(bands.foots(false, true), 0) << "an invisible band takes no room";
    EXPECT_FALSE(bands.prints("reportFooter", true, true));
    EXPECT_FALSE(bands.prints("Detail", true, true));
}

TEST(ReportLayout, PaperSizes)
{
    // Landscape swaps the sides, also of free sizes such as 100X150, but not of a roll. CONT sizes
    // are inches: 9.5 × 25.4 = 241.3. An unknown name falls back to 210 × 297, with the CSS size
    // left at auto for B5 and 10x.
    struct Case {
        const char *paper;
        int orientation;
        double width;
        double height;
        bool roll;
        const char *css;
    } cases[] = {
        {"a4", 1, 297, 210, false, "A4 landscape"},
        {"A4", 0, 210, 297, false, "A4"},
        {" A5 ", 0, 148, 210, false, "A5"},
        {"A3", 1, 420, 297, false, "A3 landscape"},
        {"Letter", 1, 279.4, 215.9, false, "letter landscape"},
        {"80MM", 1, 80, 297, true, "auto"},
        {"58mm", 0, 58, 297, true, "auto"},
        {"100x150", 0, 100, 150, false, "100mm 150mm"},
        {"100X150", 1, 150, 100, false, "150mm 100mm"},
        {"99.5x40", 0, 99.5, 40, false, "99.5mm 40mm"},
        {"CONT9.5X11", 0, 241.3, 279.4, false, "241.3mm 279.4mm"},
        {"CONT15X11", 1, 279.4, 381, false, "279.4mm 381mm"},
        {"CONT99", 0, 210, 297, false, "210mm 297mm"},
        {"B5", 0, 210, 297, false, "auto"},
        {"10x", 0, 210, 297, false, "auto"},
    };
    for (const auto &c : cases) {
        PrintDesign design;
        design.paperSize = c.paper;
        design.orientation = c.orientation;
        const PageGeometry g = PageGeometry::of(design, {});
        EXPECT_EQ(g.width, c.width) << c.paper;
        EXPECT_EQ(g.height, c.height) << c.paper;
        EXPECT_EQ(g.roll, c.roll) << c.paper;
        EXPECT_EQ(g.cssSize, c.css) << c.paper;
    }
}

TEST(ReportLayout, LabelGrid)
{
    // The page leaves 190 mm across: (190 - 2 × 5) / 3 = 60. A negative gap counts as 0, a single
    // column has no gap, and 190 / 100 = 1.9 is raised to the least width of 5.
    struct Case {
        const char *layout;
        qint64 cols;
        double labelW;
        double gapX;
    } cases[] = {
        {R"({"labelCols":3,"labelGapX":5})", 3, 60, 5},
        {R"({"labelCols":3,"labelGapX":-5})", 3, 190.0 / 3, 0},
        {R"({"labelCols":1,"labelGapX":5})", 1, 190, 0},
        {R"({"labelCols":100})", 100, 5, 0},
    };
    for (const auto &c : cases) {
        PrintDesign design;
        const PageGeometry g = PageGeometry::of(design, ReportRenderer::_parse(QString(c.layout)));
        EXPECT_EQ(g.cols, c.cols) << c.layout;
        EXPECT_DOUBLE_EQ(g.labelW, c.labelW) << c.layout;
        EXPECT_EQ(g.gapX, c.gapX) << c.layout;
        EXPECT_EQ(g.contentH, 277);
    }
}

TEST(ReportLayout, DesignFromServerItem)
{
    // layoutJson stays unset without a key, which is not the same as the text "{}" further down.
    const PrintDesign defaults = PrintDesign::fromItem(PrintReportItem(Js::parse("{}")));
    EXPECT_EQ(defaults.paperSize, "A4");
    EXPECT_EQ(defaults.orientation, 0);
    EXPECT_EQ(defaults.marginTop, 10);
    EXPECT_EQ(defaults.marginRight, 10);
    EXPECT_FALSE(defaults.layoutJson.has_value());

    // Four different margins would reveal a swapped side.
    const PrintDesign d = PrintDesign::fromItem(PrintReportItem(Js::parse(
        R"({"paperSize":"80MM","ORIENTATION":1,"MarginTop":2,"MarginBottom":3,"MarginLeft":4,"MarginRight":5,"LayoutJson":"{}"})")));
    EXPECT_EQ(d.paperSize, "80MM");
    EXPECT_EQ(d.orientation, 1);
    EXPECT_EQ(d.marginTop, 2);
    EXPECT_EQ(d.marginBottom, 3);
    EXPECT_EQ(d.marginLeft, 4);
    EXPECT_EQ(d.marginRight, 5);
    EXPECT_EQ(d.layoutJson, QString("{}"));
}
