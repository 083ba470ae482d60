/*
 * Renders report designs to HTML and checks the pages that come out. A test writes a layout as
 * JSON, wraps it in a PrintDesign, passes it with document fields and detail rows to
 * ReportRenderer::render, and mostly looks at the result as a parsed tree of sheets, bands and
 * elements. Rows per sheet follow from band heights in millimetres; styles and CSS are compared as
 * text, so the order of declarations counts. Loaded barcode fonts change the output, so the test
 * about them renders once before loading them and once after.
 */
#include "print/ReportRenderer.h"

#include "print/BarcodeFonts.h"
#include "print/CodeImage.h"
#include "print/NetFormat.h"
#include "print/NetFormatException.h"
#include "print/OfflineInvoiceDoc.h"
#include "support/Artifacts.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include "HtmlTree.h"
#include "support/QtPrinters.h"
#include "Zbar.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Bands that say which they are: the headers and footers by a label, the
// detail rows by their row number, the page footer by the page text.
QString markedLayout(const QString &bands, const QString &extra = QString())
{
    // extra stands before the key "bands", so when given it has to end in a comma. The elements
    // are the same whatever bands says; those whose band is not defined there are not drawn.
    return QString(R"({%1"bands":{%2},"elements":[
        {"band":"reportHeader","type":"label","text":"RH","w":50,"h":5},
        {"band":"pageHeader","type":"label","text":"PH","w":50,"h":5},
        {"band":"columnHeader","type":"label","text":"CH","w":50,"h":5},
        {"band":"detail","type":"field","binding":"line.Row","w":20,"h":5},
        {"band":"reportFooter","type":"label","text":"RF","w":50,"h":5},
        {"band":"pageFooter","type":"field","binding":"page.Text","w":50,"h":5}]})")
        .arg(extra, bands);
}

// The paper is left at its default, so the tests count on A4 portrait with 10 mm margins: 190 mm
// across and 277 mm down.
PrintDesign a4(const QString &layout)
{
    PrintDesign design;
    design.layoutJson = layout;
    return design;
}

// Rows carry their own number, from 1, under line.Row, so the text of a detail band tells which
// row landed there. Zero gives an empty list.
QList<TextFields> numberedRows(int n)
{
    QList<TextFields> rows;
    for (int i = 1; i <= n; ++i)
        rows.append(TextFields{{"line.Row", QString::number(i)}});
    return rows;
}

// A rendered document as text and as a tree. root keeps the nodes alive, and the pointers handed
// out by sheets and the search helpers are plain ones, so the Rendered has to outlive their use.
struct Rendered {
    QString html;
    std::shared_ptr<HtmlNode> root;

    QList<const HtmlNode *> sheets() const { return root->withClass("div", "page"); }

    // The text of every band on a sheet, grid labels included, in order.
    QStringList bandsOn(int sheet) const
    {
        // sheet has to be an index that exists, because value() gives a null pointer past the end.
        // A band with several elements gives one joined text.
        QStringList texts;
        for (const HtmlNode *band : sheets().value(sheet)->withClass("div", "band"))
            texts.append(band->allText());
        return texts;
    }

    int rowsOn(int sheet) const
    {
        int count = 0;
        // A detail row is recognised by a text of digits alone. This holds for markedLayout, where
        // the other bands carry letters; "Page 2 of 3" does not match.
        for (const QString &text : bandsOn(sheet))
            count += QRegularExpression("^\\d+$").match(text).hasMatch() ? 1 : 0;
        return count;
    }

    QList<int> rowsPerSheet() const
    {
        QList<int> counts;
        for (int i = 0; i < sheets().size(); ++i)
            counts.append(rowsOn(i));
        return counts;
    }

    QString css() const { return root->all([](const HtmlNode &n) { return n.tag == "style"; }).value(0)->text; }
};

Rendered render(const PrintDesign &design, const TextFields &fields, const QList<TextFields> &rows,
                bool isArabic = false, const QString &title = "Doc")
{
    Rendered r;
    r.html = ReportRenderer::render(design, fields, rows, isArabic, title);
    r.root = HtmlNode::parse(r.html);
    return r;
}

// The whole text of the element must match, not a part. Gives null when none does, which is what
// the caller tests for.
const HtmlNode *elementWithText(const Rendered &r, const QString &text)
{
    return r.root->all([&](const HtmlNode &n) { return n.hasClass("el") && n.allText() == text; }).value(0);
}

// One detail element and its style and text, drawn on a one-row document.
const HtmlNode *drawnElement(Rendered &out, const QString &element, const TextFields &fields = {},
                             bool isArabic = false)
{
    // The band is 10 mm high and its row has line.Qty 3, the value the formula cases work with.
    // out is filled by reference because the returned node belongs to its tree; the result is null
    // when the band has no element.
    out = render(a4(QString(R"({"bands":{"detail":{"height":10}},"elements":[%1]})").arg(element)), fields,
                 {TextFields{{"line.Qty", "3"}}}, isArabic);
    return out.root->withClass("div", "band").value(0)->children.value(0).get();
}

}

TEST(ReportRenderer, SheetsOfAnA4Invoice)
{
    const QString layout = markedLayout(R"("reportHeader":{"height":30},"pageFooter":{"height":10},"detail":{"height":7})");
    const Rendered r = render(a4(layout), {}, numberedRows(100));
    // The height inside the margins is 297 - 20 = 277 mm. Sheet one loses 30 and 10, leaving 237 /
    // 7 = 33 whole rows; the next loses only the page footer, leaving 267 / 7 = 38; the last takes
    // 100 - 71 = 29.
    EXPECT_EQ(r.rowsPerSheet(), QList<int>({33, 38, 29}));
    EXPECT_EQ(r.bandsOn(0).first(), "RH");
    EXPECT_EQ(r.bandsOn(1).first(), "34");
    EXPECT_EQ(r.bandsOn(1).last(), "Page 2 of 3");
    EXPECT_EQ(r.bandsOn(2).at(28), "100");
    // brk asks for a page break after a sheet when printing, so the last one must go without it or
    // an empty page could follow.
    EXPECT_TRUE(r.sheets()[0]->hasClass("brk"));
    EXPECT_TRUE(r.sheets()[1]->hasClass("brk"));
    EXPECT_FALSE(r.sheets()[2]->hasClass("brk"));
    // The fill pushes the footers down: it comes right before them.
    const auto &children = r.sheets()[2]->children;
    EXPECT_TRUE(children[children.size() - 2]->hasClass("fill"));
}

TEST(ReportRenderer, ReportFooterWithoutRoomGetsASheetOfItsOwn)
{
    const QString layout = markedLayout(
        R"("reportHeader":{"height":30},"pageFooter":{"height":10},"detail":{"height":7},"reportFooter":{"height":40})");
    // 109 rows are exactly 33 + 38 + 38. The third sheet then holds 38 × 7 + 10 = 276 of 277 mm,
    // so the 40 mm report footer moves on to a fourth sheet, together with a page footer.
    const Rendered r = render(a4(layout), {}, numberedRows(109));
    EXPECT_EQ(r.rowsPerSheet(), QList<int>({33, 38, 38, 0}));
    EXPECT_EQ(r.bandsOn(3), QStringList({"RF", "Page 4 of 4"}));
    EXPECT_FALSE(r.bandsOn(2).contains("RF"));

    // With room left on the last sheet the footer stays there.
    const Rendered fits = render(a4(layout), {}, numberedRows(80));
    EXPECT_EQ(fits.rowsPerSheet(), QList<int>({33, 38, 9}));
    EXPECT_EQ(fits.bandsOn(2).mid(9), QStringList({"RF", "Page 3 of 3"}));
}

TEST(ReportRenderer, BandsFollowTheirPrintRules)
{
    const QString layout = markedLayout(R"("reportHeader":{"height":30},"pageHeader":{"height":10,"PrintOn":"NOTFIRST"},
        "columnHeader":{"height":5,"printOn":"notLast"},"detail":{"height":7,"printOn":"first"},"pageFooter":{"height":10})");
    // Sheet one spends 30 + 5 + 10 mm on its other bands, which leaves 232 mm or 33 rows. The
    // column header is notLast and the page header notFirst, so they trade places on sheet two.
    // The rule first on the detail band has no effect, or the later rows would be lost.
    const Rendered r = render(a4(layout), {}, numberedRows(60));
    ASSERT_EQ(r.sheets().size(), 2);
    EXPECT_EQ(r.bandsOn(0).mid(0, 3), QStringList({"RH", "CH", "1"}));
    EXPECT_EQ(r.bandsOn(1).mid(0, 2), QStringList({"PH", QString::number(r.rowsOn(0) + 1)}));
    EXPECT_FALSE(r.bandsOn(1).contains("CH"));
    EXPECT_EQ(r.rowsOn(0) + r.rowsOn(1), 60);

    // A document without rows: one sheet with its header and footer bands.
    const Rendered empty = render(a4(markedLayout(R"("reportHeader":{"height":30},"pageFooter":{"height":10},
        "detail":{"height":7},"reportFooter":{"height":20},"Detail":{"height":5})")), {}, {});
    // The band Detail differs in case from detail and leaves no trace. The report footer prints
    // because the only sheet is also the last.
    EXPECT_EQ(empty.sheets().size(), 1);
    EXPECT_EQ(empty.bandsOn(0), QStringList({"RH", "RF", "Page 1 of 1"}));
}

TEST(ReportRenderer, RollIsOneSheetAsLongAsItsContent)
{
    PrintDesign roll = a4(markedLayout(R"("reportHeader":{"height":30},"pageFooter":{"height":10},"detail":{"height":7})"));
    roll.paperSize = "80MM";
    roll.orientation = 1;
    roll.marginTop = 3;
    roll.marginBottom = 4;
    const Rendered r = render(roll, {}, numberedRows(12));
    EXPECT_EQ(r.sheets().size(), 1);
    EXPECT_EQ(r.rowsOn(0), 12);
    // 30 + 10 + 12 × 7 + 3 + 4
    EXPECT_TRUE(r.css().contains("@page{size:80mm 131mm;margin:0}"));
    // Padding runs top, right, bottom, left, so 3 and 4 are the margins set above and 10 is the
    // default at the sides.
    EXPECT_TRUE(r.css().contains(".page{width:80mm;min-height:40mm;padding:3mm 10mm 4mm 10mm;"));

    // One row needs 7 + 3 + 4 = 14 mm, and the length is raised to the 40 mm minimum.
    PrintDesign shortRoll = roll;
    shortRoll.layoutJson = markedLayout(R"("detail":{"height":7})");
    EXPECT_TRUE(render(shortRoll, {}, numberedRows(1)).css().contains("@page{size:80mm 40mm;margin:0}"));
}

TEST(ReportRenderer, LabelGridFillsSheetsByRowsOfLabels)
{
    // Room 277 mm, labels 30 mm high with a 2 mm row gap: floor(279 / 32) = 8 lines of 3.
    const QString layout = markedLayout(R"("detail":{"height":30})", R"("labelCols":3,"labelGapY":2,"labelGapX":4,)");
    const Rendered r = render(a4(layout), {}, numberedRows(50));
    // 8 lines of 3 make 24 labels, and 50 leave 2 for the third sheet. The row gap is added to the
    // room too because the last line has no gap below it.
    EXPECT_EQ(r.rowsPerSheet(), QList<int>({24, 24, 2}));
    for (const HtmlNode *sheet : r.sheets()) {
        const auto grids = sheet->childrenWithClass("lblgrid");
        ASSERT_EQ(grids.size(), 1);
        EXPECT_EQ(grids[0]->childrenWithClass("band").size(), sheet == r.sheets().last() ? 2 : 24);
    }
    EXPECT_TRUE(r.css().contains("column-gap:4mm;row-gap:2mm}"));
    EXPECT_TRUE(r.css().contains(".lblgrid>.band{width:")) << "label width (190 - 8) / 3";
    EXPECT_TRUE(r.css().contains(".lblgrid>.band{width:60.6666666666667mm;overflow:hidden}"));
}

TEST(ReportRenderer, WrappedRowsGrowAndMoveOn)
{
    const QString layout = R"({"detailWrap":true,"bands":{"reportHeader":{"height":200},"detail":{"height":7}},
        "elements":[{"band":"detail","type":"field","binding":"line.MatName","w":20,"h":5,"font":{"size":10}},
                    {"band":"detail","type":"box","w":20,"h":7}]})";
    // 10 characters a line of 3.528 mm × 1.15: 60 characters need 25.1 mm, 700 need 284.8 mm.
    const QList<TextFields> rows{{{"line.MatName", "Short"}}, {{"line.MatName", QString(60, 'x')}},
                                 {{"line.MatName", QString(700, 'y')}}, {{"line.MatName", "Last"}}};
    const Rendered r = render(a4(layout), {}, rows);
    // Short and the 60 characters share sheet one, 7 + 25.1 mm. The 700 characters need more than
    // the 277 mm of a bare sheet, so they take one alone and Last opens a third.
    ASSERT_EQ(r.sheets().size(), 3);
    const auto bandsOf = [&](int sheet) { return r.sheets()[sheet]->withClass("div", "band"); };
    // Sheet 1: the header and two rows within the 77 mm it leaves.
    ASSERT_EQ(bandsOf(0).size(), 3);
    EXPECT_EQ(bandsOf(0)[1]->attrs["style"], "height:7mm");
    // Cuts the number out of a style such as height:25.1432mm. This works while the style holds a
    // single declaration and no semicolon at its end.
    const double grown = bandsOf(0)[2]->attrs["style"].section(':', 1).chopped(2).toDouble();
    // Six lines of a 10 pt font, 0.3528 mm to the point, at a line height of 1.15, plus 0.8 mm:
    // 25.1432.
    EXPECT_NEAR(grown, 10 * 0.3528 * 1.15 * 6 + 0.8, 1e-9);
    EXPECT_TRUE(bandsOf(0)[2]->children[0]->attrs["style"].contains("min-height:5mm;"));
    EXPECT_TRUE(bandsOf(0)[2]->children[1]->attrs["style"].contains("height:7mm;overflow:hidden;"))
        << "shapes keep their size";
    // The row taller than any sheet gets a sheet of its own.
    EXPECT_EQ(bandsOf(1).size(), 1);
    EXPECT_EQ(bandsOf(1)[0]->allText(), QString(700, 'y'));
    EXPECT_EQ(bandsOf(2)[0]->allText(), "Last");

    // A row too tall for what the first sheet leaves starts on the second.
    const Rendered moved = render(a4(layout), {}, {TextFields{{"line.MatName", QString(200, 'z')}}});
    ASSERT_EQ(moved.sheets().size(), 2);
    EXPECT_EQ(moved.sheets()[0]->withClass("div", "band").size(), 1);
    EXPECT_EQ(moved.sheets()[1]->withClass("div", "band").size(), 1);
}

TEST(ReportRenderer, SheetCountIsCapped)
{
    // Two rows of 250 mm cannot share 277 mm, so 600 rows ask for 600 sheets. The count stops at
    // 500, with row 500 on the last sheet.
    const Rendered r = render(a4(markedLayout(R"("detail":{"height":250})")), {}, numberedRows(600));
    EXPECT_EQ(r.sheets().size(), 500);
    EXPECT_EQ(r.bandsOn(499).first(), "500");
}

TEST(ReportRenderer, ValuesAndTheirFormats)
{
    const TextFields fields{{"totals.Net", "1234.5"},    {"totals.NetText", "1234.5"}, {"totals.Qty", "1234.5"},
                            {"doc.AccBalanceAfter", "-7"}, {"doc.IDate", "2024-03-05"}, {"doc.Note", "<b>x</b> & 'é'"},
                            {"doc.Code", "12345"}};
    // Without a format the binding decides: totals.Net and doc.AccBalanceAfter get two decimals,
    // while totals.Qty and totals.NetText are shown as they came. Format 0 turns 1234.5 into 1235,
    // and N2 leaves a text that is no number alone. Type names are matched exactly: label shows
    // its text and no prefix, but Label goes by its binding. A formula that cannot be read prints
    // #ERR.
    struct Case {
        const char *element;
        const char *shown;
    } cases[] = {
        {R"({"type":"field","binding":"totals.Net"})", "1,234.50"},
        {R"({"type":"field","binding":"totals.NetText"})", "1234.5"},
        {R"({"type":"field","binding":"totals.Qty"})", "1234.5"},
        {R"({"type":"field","binding":"doc.AccBalanceAfter","prefix":"Bal: "})", "Bal: -7.00"},
        {R"({"type":"field","binding":"totals.Net","format":"0"})", "1235"},
        {R"({"type":"field","binding":"doc.IDate","format":"dd/MM/yyyy"})", "05/03/2024"},
        {R"({"type":"field","binding":"doc.Note","format":"N2"})", "<b>x</b> & 'é'"},
        {R"({"type":"field","binding":"doc.Missing"})", ""},
        {R"({"type":"Label","text":"fixed","binding":"doc.Code"})", "12345"},
        {R"({"type":"label","text":"fixed","binding":"doc.Code","prefix":"p"})", "fixed"},
        {R"({"type":"text","text":"two\nlines"})", "two\nlines"},
        {R"({"type":"formula","expr":"{line.Qty} * 2 & ' of ' & {page.Count}"})", "6 of 1"},
        {R"({"type":"formula","expr":"{line.Qty} *"})", "#ERR"},
        {R"({"type":"field","binding":"doc.Code","font":{"family":"libre barcode 39"}})", "*12345*"},
    };
    for (const auto &c : cases) {
        Rendered r;
        const HtmlNode *el = drawnElement(r, QString(c.element).replace(R"({"type")", R"({"band":"detail","type")"),
                                          fields);
        ASSERT_NE(el, nullptr) << c.element;
        EXPECT_EQ(el->allText(), QString::fromUtf8(c.shown)) << c.element;
    }
    // An unknown format on a number is not caught by the renderer: unlike a broken formula it
    // throws, and the caller gets no page.
    EXPECT_THROW(ReportRenderer::render(a4(R"({"bands":{"detail":{"height":5}},"elements":[
                     {"band":"detail","type":"field","binding":"totals.Net","format":"Q"}]})"),
                                        fields, {TextFields()}, false, ""),
                 NetFormatException);
}

TEST(ReportRenderer, DetailFormulasOverTheRowsFollowEachRow)
{
    // The quantities add up to 10, so row one gives 1 × 100 / 10 = 10. In a detail formula
    // {line.Qty} alone is the row's own value, but inside sum it covers the rows together. The
    // footer's 10/4 is sum, slash and maximum joined as text.
    QList<TextFields> rows;
    for (const char *qty : {"1", "3", "4", "2"})
        rows.append(TextFields{{"line.Qty", qty}});
    const Rendered r = render(a4(R"j({"bands":{"detail":{"height":7},"reportFooter":{"height":7}},"elements":[
        {"band":"detail","type":"formula","expr":"{line.Qty} * 100 / sum({line.Qty}) & '% of ' & count()","w":50,"h":5},
        {"band":"reportFooter","type":"formula","expr":"sum({line.Qty}) & '/' & max({line.Qty})","w":50,"h":5}]})j"),
                              {}, rows);
    EXPECT_EQ(r.bandsOn(0), QStringList({"10% of 4", "30% of 4", "40% of 4", "20% of 4", "10/4"}));
}

TEST(ReportRenderer, EveryValueIsEscaped)
{
    const TextFields fields{{"doc.Note", "<b>bold</b> \"q\" & 'a' café"}};
    const QString html = ReportRenderer::render(
        a4(R"j({"bgImg":"x.png\" onload=\"alert(1)","bgPrint":true,"bands":{"detail":{"height":5}},"elements":[
             {"band":"detail","type":"field","binding":"doc.Note","back":"red\"><script>"},
             {"band":"detail","type":"image","src":"a\"b.png"}]})j"),
        fields, {TextFields()}, false, "<Invoice> & co");
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("&lt;b&gt;bold&lt;/b&gt; &quot;q&quot; &amp; &#39;a&#39; caf&#233;"));
    EXPECT_TRUE(html.contains("<title>&lt;Invoice&gt; &amp; co</title>"));
    // The quote stays inside src as &quot;, so onload is part of the address and not an attribute.
    EXPECT_TRUE(html.contains("<img class=\"bgprint\" src=\"x.png&quot; onload=&quot;alert(1)\" alt=\"\">"));
    EXPECT_TRUE(html.contains("src=\"a&quot;b.png\""));
    // Characters 160 and 255 are written as numbers, while U+0100 and the emoji go through
    // unchanged.
    EXPECT_EQ(report_renderer::htmlEncode(QString::fromUtf8("\u00a0\u00ff\u0100😀")),
              QString::fromUtf8("&#160;&#255;\u0100😀"));
    EXPECT_EQ(report_renderer::htmlEncode(std::nullopt), "");
}

TEST(ReportRenderer, ElementStyles)
{
    // Rotation by 90 keeps the middle of the box. One at 10, 5 of 40 × 10 has its middle at 30,
    // 10, so the swapped box of 10 × 40 starts at 25, -10 and covers the same area once turned. An
    // angle of 45 is ignored.
    struct Case {
        const char *element;
        bool isArabic;
        const char *style;
    } cases[] = {
        {R"({"type":"label","x":10,"y":5,"w":40,"h":10,"rotate":90})", false,
         "position:absolute;left:25mm;top:-10mm;width:10mm;height:40mm;overflow:hidden;text-align:left;"
         "transform:rotate(90deg);"},
        {R"({"type":"text","x":1,"y":2,"w":3,"h":4,"rotate":45,"valign":"bottom","align":"center"})", true,
         "position:absolute;left:1mm;top:2mm;width:3mm;height:4mm;overflow:hidden;text-align:center;"
         "white-space:pre-wrap;display:flex;flex-direction:column;justify-content:flex-end;"},
        {R"({"type":"field","w":3,"h":4,"valign":"middle","back":"#eee","border":true,"borderW":0})", true,
         "position:absolute;left:0mm;top:0mm;width:3mm;height:4mm;overflow:hidden;text-align:right;"
         "display:flex;flex-direction:column;justify-content:center;background:#eee;border:1px solid #000;"},
        {R"({"type":"field","w":3,"h":4,"border":true,"borderW":2,"borderColor":"#f00",
             "font":{"size":9,"bold":true,"italic":true,"underline":true,"color":"#123","family":"Tahoma"}})", false,
         "position:absolute;left:0mm;top:0mm;width:3mm;height:4mm;overflow:hidden;text-align:left;"
         "border:2px solid #f00;font-size:9pt;font-weight:700;font-style:italic;text-decoration:underline;"
         "color:#123;font-family:'OrvaneRiyal','Tahoma';"},
        {R"({"type":"field","w":3,"h":4,"font":{"family":" 3 OF 9 barcode "}})", true,
         "position:absolute;left:0mm;top:0mm;width:3mm;height:4mm;overflow:hidden;text-align:right;"
         "font-family:'OrvaneRiyal','3 of 9 Barcode';white-space:pre;direction:ltr;unicode-bidi:bidi-override;"},
        {R"({"type":"box","w":3,"h":4,"border":true,"borderW":3,"font":{"color":"red"}})", false,
         "position:absolute;left:0mm;top:0mm;width:3mm;height:4mm;overflow:hidden;text-align:left;"
         "color:red;border:3px solid red;"},
        {R"({"type":"line","w":3,"h":4})", false,
         "position:absolute;left:0mm;top:0mm;width:3mm;height:4mm;overflow:hidden;text-align:left;"
         "border-top:1px solid #000;height:0;"},
        {R"({"type":"vline","w":3,"h":4})", false,
         "position:absolute;left:0mm;top:0mm;width:3mm;height:4mm;overflow:hidden;text-align:left;"
         "border-left:1px solid #000;width:0;"},
    };
    // Text defaults to the right in an Arabic document, a border width of 0 is drawn as 1px, and a
    // box border without a colour takes the font's. For lines, the closing height:0 or width:0
    // overrides the size before it, since the last declaration wins in CSS. The barcode family
    // gets its usual spelling and is forced left to right.
    for (const auto &c : cases) {
        Rendered r;
        const HtmlNode *el = drawnElement(r, QString(c.element).replace(R"({"type")", R"({"band":"detail","type")"),
                                          {}, c.isArabic);
        ASSERT_NE(el, nullptr) << c.element;
        EXPECT_EQ(el->attrs["style"], c.style) << c.element;
    }
}

// A design comes from the server: its values are written as the one value each stands for,
// and anything else falls back as a missing value does.
TEST(ReportRenderer, DesignValuesNeverAddDeclarationsToTheStyle)
{
    const QString frame = "position:absolute;left:0mm;top:0mm;width:3mm;height:4mm;overflow:hidden;";
    struct Case {
        const char *element;
        QString style;
    } cases[] = {
        {R"j({"back":"red;background-image:url(https://outside.example/t.png)","border":true,
             "borderColor":"#000;background:url(x)","font":{"color":"blue;position:fixed","family":"Arial"}})j",
         frame + "text-align:left;border:1px solid #000;font-family:'OrvaneRiyal','Arial';"},
        {R"j({"align":"left;background:url(x)","font":{"family":"x';background:url(y);font-family:'z"}})j",
         frame + "text-align:left;font-family:'OrvaneRiyal','x\\27 \\3b background\\3a url\\28 y\\29 \\3b "
                 "font-family\\3a \\27 z';"},
        {R"j({"font":{"family":"a\\'b\"c\nd","color":"expression(alert(1))"}})j",
         frame + "text-align:left;font-family:'OrvaneRiyal','a\\5c \\27 b\\22 c\\a d';"},
        {R"j({"align":" CENTER ","back":" RGBA(1, 2, 3, .5) ","border":true,"borderColor":"#A0B1C2D3",
             "font":{"color":"Transparent","family":"خط النسخ"}})j",
         frame + "text-align:center;background:RGBA(1, 2, 3, .5);border:1px solid #A0B1C2D3;color:Transparent;"
                 "font-family:'OrvaneRiyal','خط النسخ';"},
        {R"j({"align":"justify","back":"hsl(120deg, 50%, 40%)","font":{"color":"#12"}})j",
         frame + "text-align:justify;background:hsl(120deg, 50%, 40%);"},
    };
    // A bad colour leaves out its declaration, except for the border, which turns to #000; #12 is
    // bad too, having two digits. An unknown alignment becomes left. A font family is kept, with
    // quotes, semicolons, colons, brackets, backslashes and line breaks as CSS escapes, so it
    // stays one string. Good values are trimmed; CENTER is also lowered, while a colour keeps its
    // case.
    for (const auto &c : cases) {
        Rendered r;
        // mid(1) drops the case's own opening brace, since the prefix already opened the object
        // with band, type and size.
        const HtmlNode *el = drawnElement(
            r, QString(R"j({"band":"detail","type":"field","w":3,"h":4,)j") + QString::fromUtf8(c.element).mid(1));
        ASSERT_NE(el, nullptr) << c.element;
        EXPECT_EQ(el->attrs["style"], c.style) << c.element;
    }
}

TEST(ReportRenderer, CentreTextUnderItemNames)
{
    const QString layout = R"({"bands":{"detail":{"height":8}},"elements":[
        {"band":"detail","type":"field","binding":"line.MatName","x":2,"y":1,"w":40,"h":4,"font":{"size":6}},
        {"band":"detail","type":"field","binding":"line.Unit","w":10,"h":4}]})";
    const Rendered r = render(a4(layout), {}, {{{"line.MatName", "Tea"}, {"line.XCenterText", "Green <leaf>"}},
                                               {{"line.MatName", "Milk"}, {"line.XCenterText", ""}}});
    const auto bands = r.root->withClass("div", "band");
    ASSERT_EQ(bands.size(), 2);
    ASSERT_EQ(bands[0]->children.size(), 3);
    EXPECT_EQ(bands[0]->children[1]->allText(), "Green <leaf>");
    // The centre text starts where the name ends, 1 + 4 = 5 mm down, with the same left edge and
    // width, and has no height of its own.
    EXPECT_EQ(bands[0]->children[1]->attrs["style"],
              "position:absolute;left:2mm;top:5mm;width:40mm;text-align:left;font-size:6pt;color:#8a8a8a;"
              "line-height:1.1;");
    EXPECT_EQ(bands[1]->children.size(), 2);
}

TEST(ReportRenderer, CodeElements)
{
    const QString layout = R"({"bands":{"detail":{"height":30}},"elements":[
        {"band":"detail","type":"qr","text":"HELLO","w":20,"h":20},
        {"band":"detail","type":"barcode","binding":"doc.Code","format":"NoText","w":40,"h":10},
        {"band":"detail","type":"barcode","text":"bad\ttext","w":40,"h":10},
        {"band":"detail","type":"image","binding":"doc.Logo","w":40,"h":10}]})";
    const Rendered r = render(a4(layout), {{"doc.Code", "12345"}, {"doc.Logo", "data:image/png;base64,AA"}},
                              {TextFields()});
    const auto images = r.root->all([](const HtmlNode &n) { return n.tag == "img"; });
    ASSERT_EQ(images.size(), 4);
    EXPECT_EQ(images[0]->attrs["src"], CodeImage::qrDataUri("HELLO"));
    // The caption switch leaves the value itself alone.
    EXPECT_EQ(images[1]->attrs["src"], CodeImage::code128DataUri("12345", false));
    // A tab cannot be encoded here; the element stays, with an empty source.
    EXPECT_EQ(images[2]->attrs["src"], "");
    EXPECT_EQ(images[3]->attrs["src"], "data:image/png;base64,AA");
    // Comparing with CodeImage alone would not show that the codes can be read, so zbar reads them
    // back. The barcode gets a margin because a reader needs empty space around the bars.
    const auto read = zbarDecodeAll({imageOfDataUri(images[0]->attrs["src"]),
                                     withMargin(imageOfDataUri(images[1]->attrs["src"], QSize(450, 120)), 40)});
    EXPECT_EQ(read, QList<QByteArray>({"HELLO", "12345"}));
}

TEST(ReportRenderer, PageFrameAndLanguage)
{
    test_support::TempDataDir data;
    const QString layout = markedLayout(R"("pageFooter":{"height":10},"detail":{"height":150})");
    const Rendered ar = render(a4(layout), {}, numberedRows(2), true);
    EXPECT_TRUE(ar.html.startsWith("<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
                                   "<meta name=\"x-print-ok\" content=\"designed\"><title>Doc</title><style>"));
    EXPECT_TRUE(ar.html.endsWith("</div></body></html>"));
    EXPECT_EQ(ar.bandsOn(0).last(), QString::fromUtf8("صفحة 1 من 2"));

    // lang in the layout wins over the isArabic flag, which is still true here, and is trimmed and
    // lowered first.
    const Rendered en = render(a4(markedLayout(R"("pageFooter":{"height":10},"detail":{"height":150})",
                                               R"("lang":" EN ",)")),
                               {}, numberedRows(2), true);
    EXPECT_TRUE(en.html.contains("<html lang=\"en\" dir=\"ltr\">"));
    EXPECT_EQ(en.bandsOn(0).last(), "Page 1 of 2");

    const QString css = ar.css();
    const QStringList order{"*{box-sizing:border-box;", "html,body{margin:0;padding:0}",
                            "@font-face{font-family:'OrvaneRiyal';src:url(data:font/woff2;base64,",
                            "unicode-range:U+20C1;font-display:block}",
                            "body{font-family:'OrvaneRiyal','Segoe UI',Tahoma,Arial,sans-serif;color:#1f2a44;"
                            "font-size:10pt;background:#e9edf3}",
                            ".page{width:210mm;height:297mm;padding:10mm 10mm 10mm 10mm;margin:8mm auto;",
                            "display:flex;flex-direction:column;position:relative}",
                            ".page .bgprint{", ".page .fill{flex:1 1 auto}", ".band{position:relative;",
                            ".band .el{line-height:1.15;color:#000}", ".band img.el{object-fit:contain}",
                            "@page{size:A4;margin:0}",
                            "@media print{body{background:#fff}.page{margin:0;box-shadow:none}"
                            ".page.brk{page-break-after:always}}"};
    // Looks for the pieces in order, starting where the one before was found. max keeps the place
    // when a piece is not found, so the -1 does not send the next search back to the start.
    qsizetype at = 0;
    for (const QString &piece : order) {
        const qsizetype found = css.indexOf(piece, at);
        EXPECT_GE(found, at) << piece.toStdString();
        at = std::max(found, at);
    }
    EXPECT_FALSE(css.contains(".lblgrid"));
    // Takes the base64 text from the marker up to the first closing bracket, a character base64
    // does not use. The decoded bytes must equal the font resource.
    const QString riyal = css.section("font/woff2;base64,", 1).section(')', 0, 0);
    QFile font(":/assets/fonts/riyal/OrvaneRiyal.woff2");
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(riyal.toLatin1()), font.readAll());
    EXPECT_LT(font.size(), 1024);
}

TEST(ReportRenderer, BarcodeFontsTravelWithThePage)
{
    test_support::TempDataDir data;
    const QString layout = R"({"bands":{"detail":{"height":10}},"elements":[
        {"band":"detail","type":"field","binding":"doc.Code","w":40,"h":10,"font":{"family":"LIBRE BARCODE 39"}},
        {"band":"detail","type":"label","text":"A B","w":40,"h":10,"font":{"family":"3 of 9 barcode"}},
        {"band":"detail","type":"label","text":"plain","w":40,"h":10,"font":{"family":"Arial"}}]})";
    const TextFields fields{{"doc.Code", "ab 12"}};
    // Has to come before ensureLoaded: a font that is not loaded is left out and the page is
    // rendered all the same.
    EXPECT_FALSE(render(a4(layout), fields, {TextFields()}).css().contains("@font-face{font-family:\"Libre"))
        << "not loaded yet";

    test_support::runTask(BarcodeFonts::ensureLoaded());
    const Rendered r = render(a4(layout), fields, {TextFields()});
    EXPECT_TRUE(r.css().contains("@font-face{font-family:\"Libre Barcode 39\";src:url(data:font/ttf;base64,"));
    EXPECT_TRUE(r.css().contains("@font-face{font-family:\"3 of 9 Barcode\";"));
    // A family that no element asks for is left out, even when its name starts like one that is
    // used.
    EXPECT_FALSE(r.css().contains("\"Libre Barcode 39 Text\""));
    const auto els = r.root->withClass("div", "el");
    ASSERT_EQ(els.size(), 3);
    // The value is put in capitals and between asterisks, the start and stop signs of Code 39. The
    // space becomes U+00C2 for Libre Barcode 39 but an exclamation mark for 3 of 9 Barcode, so the
    // mapping depends on the font.
    EXPECT_EQ(els[0]->allText(), QString("*AB") + QChar(0xC2) + "12*");
    EXPECT_EQ(els[1]->allText(), "*A!B*");
    EXPECT_EQ(els[2]->allText(), "plain");
}

// The two documents a person would look at: an A4 invoice and an 80 mm
// receipt, both over a document made on the device.
TEST(ReportRenderer, InvoiceAndReceiptArtifacts)
{
    test_support::TempDataDir data;
    test_support::runTask(BarcodeFonts::ensureLoaded());
    OfflineInvoice in;
    in.tp = 22;
    in.lang = "ar";
    in.number = "A-1024";
    in.date = "2024-03-05";
    in.time = "14:30";
    in.howBill = 1;
    in.partyName = QString::fromUtf8("مؤسسة النور");
    // Quantities run 2, 3, 4, 1 and come to 112 over 45 lines, so the subtotal is 112 × 12.5 =
    // 1400.
    for (int i = 1; i <= 45; ++i) {
        OfflineLine l;
        l.itemId = i;
        l.name = QString::fromUtf8("صنف رقم %1").arg(i);
        l.code = QString("C%1").arg(i, 4, 10, QChar('0'));
        l.unit = QString::fromUtf8("كرتون");
        l.qty = i % 4 + 1;
        l.price = 12.5;
        l.taxRate = 15;
        l.tax = net_format::netRoundAway(l.qty * 12.5 * 0.15, 2);
        in.lines.append(l);
        in.subTotal += l.qty * 12.5;
        in.taxTotal += l.tax;
    }
    in.net = in.subTotal + in.taxTotal;
    in.payment = in.net;
    in.tendered = in.net;
    in.extra = {{"curr.Name", QString::fromUtf8("ريال")}, {"curr.Sub", QString::fromUtf8("هللة")},
                {"seller.Name", QString::fromUtf8("شركة التوريدات")}, {"seller.Vat", "310122393500003"}};
    const LocalDoc doc = OfflineInvoiceDoc::build(in);
    // The extra fields go in first and the document's own are set over them, so the document wins
    // where both have a key.
    TextFields fields = in.extra;
    for (const auto &[key, value] : doc.fields.entries())
        fields.set(key, value);

    // The names between percent signs are places for positions and widths that depend on the
    // paper; designOf fills them in, so one list serves both documents.
    const QString elements = R"([
        {"band":"reportHeader","type":"field","binding":"seller.Name","x":0,"y":0,"w":%HW%,"h":10,"font":{"size":16,"bold":true}},
        {"band":"reportHeader","type":"field","binding":"doc.Title","x":0,"y":11,"w":%HW%,"h":7,"font":{"size":12}},
        {"band":"reportHeader","type":"field","binding":"doc.INum","prefix":"No. ","x":0,"y":19,"w":%HALF%,"h":6},
        {"band":"reportHeader","type":"field","binding":"doc.IDate","format":"dd/MM/yyyy","x":%HALF%,"y":19,"w":%HALF%,"h":6},
        {"band":"reportHeader","type":"image","binding":"doc.Qr","x":%QRX%,"y":0,"w":28,"h":28},
        {"band":"columnHeader","type":"label","text":"#","x":0,"y":0,"w":10,"h":6,"border":true,"back":"#eef"},
        {"band":"columnHeader","type":"label","text":"الصنف","x":10,"y":0,"w":%NAMEW%,"h":6,"border":true,"back":"#eef"},
        {"band":"columnHeader","type":"label","text":"الإجمالي","x":%TOTX%,"y":0,"w":22,"h":6,"border":true,"back":"#eef"},
        {"band":"detail","type":"field","binding":"line.Row","x":0,"y":0,"w":10,"h":6,"border":true},
        {"band":"detail","type":"field","binding":"line.MatName","x":10,"y":0,"w":%NAMEW%,"h":6,"border":true},
        {"band":"detail","type":"formula","expr":"{line.Qty} * {line.Price}","format":"N2","x":%TOTX%,"y":0,"w":22,"h":6,"border":true},
        {"band":"reportFooter","type":"field","binding":"totals.Net","prefix":"الصافي: ","x":0,"y":2,"w":%FULLW%,"h":7,"font":{"bold":true}},
        {"band":"reportFooter","type":"field","binding":"totals.NetText","x":0,"y":10,"w":%FULLW%,"h":10},
        {"band":"reportFooter","type":"barcode","binding":"doc.INum","x":0,"y":21,"w":50,"h":12},
        {"band":"reportFooter","type":"field","binding":"doc.INum","x":0,"y":34,"w":%FULLW%,"h":14,"font":{"family":"Libre Barcode 39 Text","size":28}},
        {"band":"pageFooter","type":"field","binding":"page.Text","align":"center","x":0,"y":1,"w":%FULLW%,"h":5}])";
    // width has to match paper, as it is not looked up. The columns meet without a gap: 10 +
    // (content - 32) = content - 22, where the total begins. On the receipt the content is 74 mm,
    // so the name gets 42 mm and the total starts at 52.
    const auto designOf = [&](const QString &paper, double width, double margin) {
        PrintDesign d;
        d.paperSize = paper;
        d.marginLeft = d.marginRight = margin;
        const double content = width - 2 * margin;
        QString els = elements;
        els.replace("%QRX%", net_format::netNum(content - 28))
            .replace("%NAMEW%", net_format::netNum(content - 32))
            .replace("%TOTX%", net_format::netNum(content - 22))
            .replace("%FULLW%", net_format::netNum(content))
            .replace("%HW%", net_format::netNum(content - 30))
            .replace("%HALF%", net_format::netNum((content - 30) / 2));
        d.layoutJson = QString(R"({"bands":{"reportHeader":{"height":30},"columnHeader":{"height":6},
            "detail":{"height":6},"reportFooter":{"height":48},"pageFooter":{"height":7}},"elements":%1})")
                           .arg(els);
        return d;
    };

    const Rendered sheet = render(designOf("A4", 210, 10), fields, doc.rows, true, "A-1024");
    // The first sheet has 277 - 30 - 6 - 7 = 234 mm for rows of 6 mm, at most 39 of them, so the
    // rest share the second sheet with the report footer.
    EXPECT_EQ(sheet.sheets().size(), 2);
    EXPECT_NE(elementWithText(sheet, QString::fromUtf8("صفحة 2 من 2")), nullptr);
    test_support::saveArtifact("report-a4.html", sheet.html.toUtf8());

    const Rendered receipt = render(designOf("80MM", 80, 3), fields, doc.rows, true, "A-1024");
    EXPECT_EQ(receipt.sheets().size(), 1);
    // 45 rows plus one report header, column header, report footer and page footer.
    EXPECT_EQ(receipt.root->withClass("div", "band").size(), 45 + 4);
    test_support::saveArtifact("receipt-80mm.html", receipt.html.toUtf8());
}
