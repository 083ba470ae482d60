/*
 * Turns a print design's JSON layout, its fields and its rows into one self-contained HTML
 * document. render drives the work: _parse reads the layout, the row heights are estimated if rows
 * may wrap, Paging splits the rows into sheets, and _band writes each sheet's bands through _val
 * for content and _elStyle for inline CSS. Paging has to finish before any drawing, since each
 * sheet needs the total count and its place as first or last. The height estimates and the CSS
 * share font sizes and line heights, so a change to one side must be matched in the other.
 */
#include "print/ReportRenderer.h"

#include "core/AppAssets.h"
#include "net/Json.h"
#include "print/AggregateMemo.h"
#include "print/BadLayout.h"
#include "print/BandPrint.h"
#include "print/BarcodeFonts.h"
#include "print/CodeImage.h"
#include "print/NetFormat.h"
#include "print/PageGeometry.h"
#include "print/ReportFormula.h"

#include <QColor>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using net_format::netNum;
using report_renderer::htmlEncode;

namespace report_renderer {

// Null reads as 0 and numeric text is accepted, so "12.5" and 12.5 give the same result. Anything
// else throws BadLayout, which _parse turns into an empty layout: one bad member discards the
// whole design, not just its element.
double _num(const JsonValue &value)
{
    if (value.isNull())
        return 0;
    if (value.isInt())
        return double(value.integer());
    if (value.isReal())
        return value.real();
    if (value.isText()) {
        bool ok = false;
        const double number = value.text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    throw BadLayout(QStringLiteral("a number was expected"));
}

// Stricter than _num: a value held as a real is refused rather than rounded, and text must be a
// whole number that fits 64 bits.
qint64 _int(const JsonValue &value)
{
    if (value.isNull())
        return 0;
    if (value.isInt())
        return value.integer();
    if (value.isText()) {
        bool ok = false;
        const qint64 number = value.text().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    throw BadLayout(QStringLiteral("an integer was expected"));
}

// The fallback stands in for null only. Text such as "true" and the numbers 0 and 1 are refused,
// not converted.
bool _bool(const JsonValue &value, bool fallback)
{
    if (value.isNull())
        return fallback;
    if (value.isBool())
        return value.boolean();
    throw BadLayout(QStringLiteral("a boolean was expected"));
}

// Null gives nullopt while empty text stays a present, empty string. _val depends on the
// difference when it tests whether an image has a src.
std::optional<QString> _str(const JsonValue &value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.isText())
        return value.text();
    throw BadLayout(QStringLiteral("a string was expected"));
}

// Serves both element text and double-quoted attribute values, so quotes are escaped along with
// the markup characters. Absent text gives an empty string.
QString htmlEncode(const std::optional<QString> &text)
{
    if (!text)
        return {};
    QString out;
    out.reserve(text->size());
    // Walking code points rather than UTF-16 units keeps a character outside the basic plane in
    // one piece when it is appended in the default branch.
    for (const char32_t c : text->toUcs4()) {
        switch (c) {
        case U'"': out += u"&quot;"; break;
        case U'&': out += u"&amp;"; break;
        case U'\'': out += u"&#39;"; break;
        case U'<': out += u"&lt;"; break;
        case U'>': out += u"&gt;"; break;
        default:
            // Code points 160 to 255 become decimal references, so é (233) is written as &#233;.
            // Higher ones, Arabic included, go out as they are.
            if (c >= 160 && c <= 255)
                out += QStringLiteral("&#") + QString::number(c) + u';';
            else
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

}

namespace {

using report_renderer::_bool;
using report_renderer::_int;
using report_renderer::_num;
using report_renderer::_str;

// An object's keys lower-cased; of two keys that differ only in case the later wins.
class LowerKeys {
public:
    explicit LowerKeys(const JsonValue &value)
    {
        if (!value.isObject())
            throw BadLayout(QStringLiteral("an object was expected"));
        for (const auto &[key, member] : *value.object())
            map_.insert(key.toLower(), member);
    }

    // The asked-for key is lowered too, so the readers can spell members as "borderColor" and
    // still match the stored keys. A key that is absent yields a default-constructed JsonValue.
    JsonValue operator[](const char *key) const { return map_.value(QString::fromLatin1(key).toLower()); }

private:
    QHash<QString, JsonValue> map_;
};

ReportLayout::Font readFont(const JsonValue &value)
{
    const LowerKeys f(value);
    ReportLayout::Font font;
    font.size = _num(f["size"]);
    font.bold = _bool(f["bold"], false);
    font.italic = _bool(f["italic"], false);
    font.underline = _bool(f["underline"], false);
    font.color = _str(f["color"]);
    font.family = _str(f["family"]);
    return font;
}

ReportLayout::Band readBand(const JsonValue &value)
{
    const LowerKeys b(value);
    ReportLayout::Band band;
    band.height = _num(b["height"]);
    band.visible = _bool(b["visible"], true);
    band.printOn = _str(b["printOn"]);
    return band;
}

// An entry that is not an object throws in LowerKeys, so a stray null in the elements list costs
// the whole layout.
ReportLayout::Element readElement(const JsonValue &value)
{
    const LowerKeys e(value);
    ReportLayout::Element el;
    el.band = _str(e["band"]);
    el.type = _str(e["type"]);
    el.x = _num(e["x"]);
    el.y = _num(e["y"]);
    el.w = _num(e["w"]);
    el.h = _num(e["h"]);
    el.text = _str(e["text"]);
    el.binding = _str(e["binding"]);
    el.expr = _str(e["expr"]);
    el.src = _str(e["src"]);
    el.prefix = _str(e["prefix"]);
    el.format = _str(e["format"]);
    el.align = _str(e["align"]);
    el.valign = _str(e["valign"]);
    el.back = _str(e["back"]);
    el.border = _bool(e["border"], false);
    el.borderColor = _str(e["borderColor"]);
    el.borderW = _num(e["borderW"]);
    el.rotate = _int(e["rotate"]);
    // The font is left unset when absent, because an object is required once readFont is called.
    // _elStyle then adds no font rules and the text inherits the page's.
    if (const JsonValue font = e["font"]; !font.isNull())
        el.font = readFont(font);
    return el;
}

ReportLayout readLayout(const JsonValue &document)
{
    ReportLayout layout;
    // A JSON null counts as an empty design; without this test LowerKeys would throw on it.
    if (document.isNull())
        return layout;
    const LowerKeys top(document);
    layout.lang = _str(top["lang"]);
    layout.detailWrap = _bool(top["detailWrap"], false);
    layout.bgImg = _str(top["bgImg"]);
    layout.bgPrint = _bool(top["bgPrint"], false);
    layout.labelCols = _int(top["labelCols"]);
    layout.labelGapX = _num(top["labelGapX"]);
    layout.labelGapY = _num(top["labelGapY"]);

    if (const JsonValue bands = top["bands"]; !bands.isNull()) {
        if (!bands.isObject())
            throw BadLayout(QStringLiteral("bands must be an object"));
        // Band names are taken straight from the object and not through LowerKeys, so their case
        // survives: "Detail" is not found by a lookup of "detail". A null band is skipped and so
        // counts as missing, where an empty object would give a visible band of height 0.
        for (const auto &[name, band] : *bands.object())
            if (!band.isNull())
                layout.bands.insert(name, readBand(band));
    }
    const JsonValue elements = top["elements"];
    if (elements.isNull())
        return layout;
    if (!elements.isList())
        throw BadLayout(QStringLiteral("elements must be an array"));
    for (const JsonValue &element : *elements.list())
        layout.elements.append(readElement(element));
    return layout;
}

bool oneOf(const QString &type, std::initializer_list<const char16_t *> types)
{
    return std::any_of(types.begin(), types.end(), [&](const char16_t *t) { return type == t; });
}

// Shapes and pictures keep their size; text may grow and wrap.
bool isFixedBox(const QString &type)
{
    return oneOf(type, {u"image", u"box", u"line", u"vline", u"qr", u"barcode"});
}

// Only quarter turns are honoured. Any other angle, such as 45 or -90, leaves the element upright.
qint64 rotationOf(const ReportLayout::Element &el)
{
    return el.rotate == 90 || el.rotate == 180 || el.rotate == 270 ? el.rotate : 0;
}

// Design values go into inline CSS: each is written only as the one value it stands for,
// never as text that could end the declaration. Anything else counts as missing.
QString alignOf(const ReportLayout::Element &el, bool isArabic)
{
    static const QStringList alignments{QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("center"),
                                        QStringLiteral("justify"), QStringLiteral("start"), QStringLiteral("end")};
    const QString align = el.align.value_or(QString()).trimmed().toLower();
    // An unknown or missing alignment falls back to the reading side of the language: right for
    // Arabic, left otherwise.
    return alignments.contains(align) ? align : isArabic ? QStringLiteral("right") : QStringLiteral("left");
}

// A colour as CSS writes one: hexadecimal, a function of plain numbers, or a colour's name.
QString colourOf(const std::optional<QString> &value)
{
    static const QRegularExpression hex(QStringLiteral("^#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    // The brackets may hold digits, separators, signs and a single "deg", so "rgb(10, 20, 30)"
    // passes, while a nested function or a semicolon makes the colour count as missing.
    static const QRegularExpression function(QStringLiteral("^(?:rgba?|hsla?)\\([0-9.,%/ +-]*(?:deg)?[0-9.,%/ +-]*\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString colour = value.value_or(QString()).trimmed();
    const QString name = colour.toLower();
    // The name is compared in lower case because Qt lists its colour names that way; the value is
    // returned in its own spelling, as CSS ignores case here.
    const bool named = QColor::colorNames().contains(name) || name == u"transparent" || name == u"currentcolor";
    return hex.match(colour).hasMatch() || function.match(colour).hasMatch() || named ? colour : QString();
}

// A family name as a CSS string: every character that is not a letter, a digit, a blank,
// "-" or "_" is written as its escape.
QString quotedFamily(const QString &family)
{
    QString out = QStringLiteral("'");
    for (const QChar c : family) {
        // Units from 0x80 up are kept, which leaves surrogate pairs whole; only the two Unicode
        // line separators among them are escaped.
        const bool plain = c.unicode() >= 0x80 ? c.unicode() != 0x2028 && c.unicode() != 0x2029
                                              : c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_';
        // A CSS escape is a backslash, the code in hexadecimal and a blank, so an apostrophe
        // becomes \27 and a blank. The blank ends the escape; without it a following letter from a
        // to f or a digit would be read as part of the code.
        out += plain ? QString(c) : u'\\' + QString::number(c.unicode(), 16) + u' ';
    }
    return out + u'\'';
}

// The 10 matches the 10pt body size in styleSheet, so an element without a font size is estimated
// at the size it is drawn in.
double fontSizeOr10(const ReportLayout::Element &el) { return el.font && el.font->size > 0 ? el.font->size : 10; }

// A field that is missing reads the same as one that is empty.
QString fieldOf(const TextFields &fields, const QString &key)
{
    const QString *value = fields.find(key);
    return value ? *value : QString();
}

// Works on a copy and sets the row's values last, so the base can be reused for the next row.
TextFields laidOver(const TextFields &base, const TextFields &row)
{
    TextFields fields = base;
    for (const auto &[key, value] : row.entries())
        fields.set(key, value);
    return fields;
}

// These two bindings, matched with exact case, are the ones that get line.XCenterText printed
// beneath them in the detail band.
bool isItemName(const QString &binding) { return binding == u"line.MatName" || binding == u"line.MatNameEn"; }

// Rounds up and never returns less than 1, so an empty line between two line breaks still takes up
// height. With 25 characters to a line, 60 characters need 3 lines.
int linesFor(qsizetype length, double charsPerLine)
{
    return std::max(1, int(std::ceil(double(length) / charsPerLine)));
}

// Takes a character to be 0.55 of the font height wide on average. At 10pt the height is 3.528 mm,
// so a 50 mm box holds floor(50 / 1.94) = 25 characters. The minimum of 1 keeps linesFor from
// dividing by zero in very narrow boxes.
double charsPerLine(double width, double lineHeight)
{
    return std::max(1.0, std::floor(width / (lineHeight * 0.55)));
}

// One point is 1/72 inch, and 25.4 mm / 72 is about 0.3528 mm.
constexpr double mmPerPoint = 0.3528;
// Ends both paging loops. Rows still left at that point get no sheet, and addFooterSheet may add
// one sheet beyond the limit.
constexpr int maxSheets = 500;

// A run of consecutive rows, from first up to but not including first + count. A count of 0 is
// valid and means a sheet that carries bands but no rows.
struct RenderSheet {
    qsizetype first = 0;
    qsizetype count = 0;
};

// Everything paging needs to know of a render.
struct Paging {
    // The geometry, bands and estimates are held by reference and must outlive this object. The
    // estimates hold one height per row when wrap is set and are empty otherwise, so they may be
    // indexed only in that case.
    const PageGeometry &geometry;
    const BandPrint &bands;
    // Detail band height; 0 without a visible detail band.
    double w = 0;
    qsizetype n = 0;
    bool wrap = false;
    const QList<double> &estimates;

    double gapY() const { return geometry.grid() ? geometry.gapY : 0; }

    // The height left for rows once the bands due on this sheet are taken off. It depends on the
    // sheet's place, and goes negative when those bands are taller than the content area.
    double room(bool first, bool last) const
    {
        return geometry.contentH - bands.heads(first, last) - bands.foots(first, last);
    }

    // The height the rows from `first` take on one sheet.
    double rowsHeight(qsizetype first, qsizetype count) const
    {
        if (wrap) {
            double sum = 0;
            for (qsizetype i = first; i < first + count; ++i)
                sum += estimates[i];
            return sum;
        }
        if (!geometry.grid())
            return double(count) * w;
        // Labels fill whole lines and gaps lie only between lines: 7 labels in 3 columns, 20 mm
        // high with a 2 mm gap, take 3 lines, so 60 + 4 = 64 mm. The lower bound of 0 keeps the
        // gap from going negative when there are no rows.
        const double lines = std::ceil(double(count) / double(geometry.cols));
        return lines * w + std::max(lines - 1, 0.0) * gapY();
    }

    QList<RenderSheet> sheets() const
    {
        // A roll grows with its content, so all rows go on one sheet and the check for last-sheet
        // bands is not needed.
        QList<RenderSheet> sheets = geometry.roll ? QList<RenderSheet>{{0, n}} : wrap ? wrapped() : fixed();
        // At least one sheet is always returned, so headers and footers print even without rows,
        // and addFooterSheet can rely on a last entry.
        if (sheets.isEmpty())
            sheets.append({0, 0});
        if (!geometry.roll)
            addFooterSheet(sheets);
        return sheets;
    }

    // Fills each sheet greedily with rows of estimated height. With 100 mm of room and rows of 60,
    // 30 and 20 mm, the first sheet takes two rows and the third starts the next sheet.
    QList<RenderSheet> wrapped() const
    {
        QList<RenderSheet> sheets;
        qsizetype next = 0;
        while (next < n && sheets.size() < maxSheets) {
            const bool firstSheet = sheets.isEmpty();
            // Every sheet is measured as if it were not the last, since that is not known yet;
            // addFooterSheet settles it afterwards. The 0.01 mm absorbs rounding in the summed
            // heights, so rows that fit exactly are not pushed on.
            const double limit = room(firstSheet, false) + 0.01;
            double used = 0;
            qsizetype count = 0;
            while (next + count < n) {
                const double h = estimates[next + count];
                if (used + h <= limit) {
                    used += h;
                    ++count;
                    continue;
                }
                // A row taller than a whole sheet still gets a sheet of its own.
                if (count == 0 && !firstSheet)
                    ++count;
                break;
            }
            sheets.append({next, count});
            next += count;
        }
        return sheets;
    }

    // N lines need N * w plus N - 1 gaps, which solves to floor((room + gap) / (w + gap)). In a
    // grid with 100 mm of room, w of 20 and a gap of 2, that is floor(102 / 22) = 4 lines, so 12
    // labels in 3 columns. Callers must make sure w is above 0.
    double capOf(double sheetRoom, bool atLeastOneLine) const
    {
        const double lines = std::floor((sheetRoom + gapY()) / (w + gapY()));
        if (lines < 1)
            return atLeastOneLine ? double(geometry.cols) : 0;
        return double(geometry.cols) * lines;
    }

    QList<RenderSheet> fixed() const
    {
        // Without a detail height the rows take no space, so they all count as fitting on the
        // first sheet and the division in capOf is avoided. The first sheet may end up with no
        // rows; later ones are given at least one line.
        const double firstCap = w > 0 ? capOf(room(true, false), false) : double(n);
        const double laterCap = w > 0 ? capOf(room(false, false), true) : double(n);
        QList<RenderSheet> sheets{{0, qsizetype(std::min(firstCap, double(n)))}};
        qsizetype next = sheets[0].count;
        while (next < n && sheets.size() < maxSheets) {
            // Taking at least one row guarantees that the loop advances whatever the capacity
            // comes to.
            const qsizetype take = std::max<qsizetype>(1, qsizetype(std::min(laterCap, double(n - next))));
            sheets.append({next, take});
            next += take;
        }
        return sheets;
    }

    // The last-sheet bands need room of their own: a last sheet too full for
    // them hands them to one more sheet without rows.
    void addFooterSheet(QList<RenderSheet> &sheets) const
    {
        // A sheet that stands alone is both first and last, so its room has to be measured with
        // the first-sheet bands as well.
        const bool single = sheets.size() == 1;
        const double lastRoom = room(single, true);
        // If being last takes no room away, the paging already holds. The small margin keeps
        // rounding noise from counting as a difference.
        if (!(lastRoom < room(single, false) - 0.0001))
            return;
        const RenderSheet &last = sheets.last();
        // With 100 mm of room normally and 80 mm on the last sheet, rows of 90 mm cause an extra
        // sheet and rows of 75 mm do not. The added sheet starts after the final row with a count
        // of 0, and the former last sheet then prints without the last-sheet bands.
        if (rowsHeight(last.first, last.count) > lastRoom)
            sheets.append({last.first + last.count, 0});
    }
};

// The font is embedded as base64 so the document needs no outside file. Its unicode-range limits
// it to U+20C1, which is why it can stand first in each font-family list without changing other
// text. If the asset cannot be read, the rule is left out and the next fonts apply.
QString riyalFontFace()
{
    const std::optional<QByteArray> font = AppAssets::read(QStringLiteral("assets/fonts/riyal/OrvaneRiyal.woff2"));
    if (!font)
        return {};
    return QStringLiteral("@font-face{font-family:'OrvaneRiyal';src:url(data:font/woff2;base64,")
        + QString::fromLatin1(font->toBase64())
        + QStringLiteral(") format('woff2');unicode-range:U+20C1;font-display:block}\n");
}

QString styleSheet(const ReportLayout &layout, const PrintDesign &design, const PageGeometry &g,
                   const QString &pageSize)
{
    QList<std::optional<QString>> families;
    for (const ReportLayout::Element &el : layout.elements)
        families.append(el.font ? el.font->family : std::nullopt);

    QString css = QStringLiteral("*{box-sizing:border-box;-webkit-print-color-adjust:exact;print-color-adjust:exact}\n"
                                 "html,body{margin:0;padding:0}\n");
    css += riyalFontFace();
    css += BarcodeFonts::fontFaceCss(BarcodeFonts::usedBy(families));
    css += QStringLiteral("body{font-family:'OrvaneRiyal','Segoe UI',Tahoma,Arial,sans-serif;color:#1f2a44;"
                          "font-size:10pt;background:#e9edf3}\n");
    // With border-box sizing the width and height include the padding, so the design's margins sit
    // inside the sheet. That is why the @page rule below sets a margin of 0; a margin there would
    // be added on top.
    css += QStringLiteral(".page{width:") + netNum(g.width) + QStringLiteral("mm;");
    // A roll has no fixed height, and its 40 mm minimum matches the smallest roll size that render
    // passes on.
    css += g.roll ? QStringLiteral("min-height:40mm;") : QStringLiteral("height:") + netNum(g.height) + QStringLiteral("mm;");
    css += QStringLiteral("padding:") + netNum(design.marginTop) + QStringLiteral("mm ") + netNum(design.marginRight) + QStringLiteral("mm ")
        + netNum(design.marginBottom) + QStringLiteral("mm ") + netNum(design.marginLeft) + QStringLiteral("mm;");
    // The flex column lets the .fill block take up the spare height. The outer margin and shadow
    // are for the screen and are removed in the print rules.
    css += QStringLiteral("margin:8mm auto;background:#fff;overflow:hidden;box-shadow:0 1px 8px rgba(0,0,0,.18);"
                          "display:flex;flex-direction:column;position:relative}\n");
    css += QStringLiteral(".page .bgprint{position:absolute;left:0;top:0;width:100%;height:auto;pointer-events:none}\n"
                          ".page .fill{flex:1 1 auto}\n"
                          ".band{position:relative;width:100%;flex:0 0 auto}\n");
    if (g.grid()) {
        css += QStringLiteral(".lblgrid{display:flex;flex-wrap:wrap;align-content:flex-start;flex:0 0 auto;width:100%;"
                              "column-gap:")
            + netNum(g.gapX) + QStringLiteral("mm;row-gap:") + netNum(g.gapY) + QStringLiteral("mm}\n");
        // Overrides the full width of .band, which would otherwise put each label on a line of its
        // own.
        css += QStringLiteral(".lblgrid>.band{width:") + netNum(g.labelW) + QStringLiteral("mm;overflow:hidden}\n");
    }
    css += QStringLiteral(".band .el{line-height:1.15;color:#000}\n.band img.el{object-fit:contain}\n");
    css += QStringLiteral("@page{size:") + pageSize + QStringLiteral(";margin:0}\n");
    css += QStringLiteral("@media print{body{background:#fff}.page{margin:0;box-shadow:none}"
                          ".page.brk{page-break-after:always}}\n");
    return css;
}

// Adds the page fields to a copy, so elements can bind to them like any other field. They exist
// only during drawing, once the number of sheets is known.
TextFields sheetFields(const TextFields &fields, int number, int count, bool isArabic)
{
    TextFields sheet = fields;
    sheet.set(QStringLiteral("page.Number"), QString::number(number));
    sheet.set(QStringLiteral("page.Count"), QString::number(count));
    sheet.set(QStringLiteral("page.Text"), isArabic ? QStringLiteral("صفحة %1 من %2").arg(number).arg(count)
                                                    : QStringLiteral("Page %1 of %2").arg(number).arg(count));
    return sheet;
}

}

// Never throws. Missing, blank or malformed JSON and any value of the wrong kind give a default
// layout without bands, which render still turns into a valid, empty page.
ReportLayout ReportRenderer::_parse(const std::optional<QString> &layoutJson)
{
    if (!layoutJson || layoutJson->trimmed().isEmpty())
        return {};
    try {
        return readLayout(Json::parse(layoutJson->toUtf8()));
    } catch (...) {
        return {};
    }
}

// Decides only the default number format, and ignores case. "totals.Net" counts as money, while
// "totals.NetText", "totals.Qty" and "totals.Count" do not.
bool ReportRenderer::_isMoney(const QString &binding)
{
    const QString name = binding.toLower();
    if (name.startsWith(u"doc.accbalance") || name == u"doc.creditlimit")
        return true;
    return name.startsWith(u"totals.") && !name.endsWith(u"text") && name != u"totals.count" && name != u"totals.qty";
}

QString ReportRenderer::fmt(const QString &value, const QString &format)
{
    if (value.isEmpty() || format.isEmpty())
        return value;
    // Numbers are tried before dates, so a value that reads as both is formatted as a number. A
    // value that is neither comes back unchanged.
    if (const std::optional<double> number = net_format::netParseDouble(value))
        return net_format::netFormatDouble(format, *number);
    if (const std::optional<QDateTime> date = net_format::netParseDate(value))
        return net_format::netFormatDate(*date, format);
    return value;
}

QString ReportRenderer::_val(const ReportLayout::Element &el, const TextFields &fields, const QList<TextFields> &rows,
                             AggregateMemo *memo)
{
    const QString type = el.typeText();
    const QString binding = el.bindingText();
    // Literal content returns early, here and in the next two cases, so neither a format nor a
    // prefix is applied to it.
    if (type == u"label" || type == u"text")
        return el.text.value_or(QString());
    if ((type == u"qr" || type == u"barcode") && binding.isEmpty())
        return el.text.value_or(QString());
    if (type == u"image" && binding.isEmpty() && el.src)
        return *el.src;

    const QString value = type == u"formula" ? ReportFormula::eval(el.expr.value_or(QString()), fields, rows, memo)
                          : binding.isEmpty() ? QString()
                                              : fieldOf(fields, binding);
    // The design's own format wins; the money format only fills a gap.
    QString format = el.format.value_or(QString());
    if (format.isEmpty() && _isMoney(binding))
        format = QStringLiteral("#,##0.00");
    // A barcode's "notext" only hides its caption; as a number format it would replace the value.
    if (type == u"barcode" && format.toLower().contains(u"notext"))
        format.clear();
    const QString text = fmt(value, format);
    const QString prefix = el.prefix.value_or(QString());
    // The prefix is added even when the value is empty, so a bound element can show its prefix
    // alone.
    return prefix.isEmpty() ? text : prefix + text;
}

// Estimates how tall a detail row must be for its tallest text; the result is never below the
// band's own height. The fields must already have the row laid over them.
double ReportRenderer::_estRowH(const ReportLayout &layout, const TextFields &fields, const QList<TextFields> &rows,
                                double bandHeight, AggregateMemo *memo)
{
    double estimate = bandHeight;
    for (const ReportLayout::Element &el : layout.elements) {
        // Fixed boxes and turned elements are skipped because _elStyle clips them to their height
        // instead of letting them grow.
        if (el.band != u"detail" || isFixedBox(el.typeText()) || rotationOf(el) != 0)
            continue;
        const QString text = _val(el, fields, rows, memo);
        if (text.isEmpty() || el.w <= 0)
            continue;
        const double size = fontSizeOr10(el);
        const double lineHeight = size * mmPerPoint;
        const double perLine = charsPerLine(el.w, lineHeight);
        int lines = 0;
        // Each part between line breaks wraps by itself, so lines are counted per part and not
        // from the total length.
        for (const QString &part : text.split(u'\n'))
            lines += linesFor(part.size(), perLine);
        // The 1.15 is the line-height that styleSheet gives .el, and 0.8 mm is spare. At 10pt, 3
        // lines in a box at y = 1 need 3.528 * 1.15 * 3 + 1 + 0.8, about 13.97 mm.
        estimate = std::max(estimate, lineHeight * 1.15 * lines + el.y + 0.8);

        const QString centre = fieldOf(fields, QStringLiteral("line.XCenterText"));
        if (isItemName(el.bindingText()) && !centre.isEmpty()) {
            // The size and the start at y + h repeat those in _xcSubStyle and must be changed
            // together with them.
            const double small = std::max(size * 0.78, 6.0) * mmPerPoint;
            const int centreLines = linesFor(centre.size(), charsPerLine(el.w, small));
            estimate = std::max(estimate, el.y + el.h + small * 1.15 * centreLines + 0.8);
        }
    }
    return estimate;
}

// Builds the inline style in an order that matters: where a property appears twice, the later
// declaration wins, and several steps below rely on that. The result is not HTML-encoded; _band
// does that.
QString ReportRenderer::_elStyle(const ReportLayout::Element &el, bool isArabic, bool wrap)
{
    const QString type = el.typeText();
    const qint64 rot = rotationOf(el);
    const bool turned = rot == 90 || rot == 270;
    // CSS turns a box about its centre, so a quarter-turned element is laid out with its sides
    // swapped around the same centre. With x = 10, w = 20 and h = 60 it gets left = -10 and width
    // = 60, and after the turn covers 10 to 30 mm again.
    const double left = turned ? el.x + (el.w - el.h) / 2 : el.x;
    const double top = turned ? el.y + (el.h - el.w) / 2 : el.y;
    const double width = turned ? el.h : el.w;
    const double height = turned ? el.w : el.h;

    QString s = QStringLiteral("position:absolute;left:") + netNum(left) + QStringLiteral("mm;top:") + netNum(top) + QStringLiteral("mm;width:")
        + netNum(width) + QStringLiteral("mm;");
    // In wrapping rows the design height becomes a minimum, so text can grow into the height that
    // _estRowH reserved. Everything else is clipped to its box.
    if (wrap && rot == 0 && !isFixedBox(type))
        s += QStringLiteral("min-height:") + netNum(height) + QStringLiteral("mm;");
    else
        s += QStringLiteral("height:") + netNum(height) + QStringLiteral("mm;overflow:hidden;");
    s += QStringLiteral("text-align:") + alignOf(el, isArabic) + u';';
    if (rot != 0)
        s += QStringLiteral("transform:rotate(") + QString::number(rot) + QStringLiteral("deg);");
    if (type == u"text")
        s += QStringLiteral("white-space:pre-wrap;");
    const QString valign = el.valign.value_or(QString());
    if (rot == 0 && (valign == u"middle" || valign == u"bottom"))
        s += QStringLiteral("display:flex;flex-direction:column;justify-content:")
            + (valign == u"middle" ? QStringLiteral("center") : QStringLiteral("flex-end")) + u';';
    if (const QString back = colourOf(el.back); !back.isEmpty())
        s += QStringLiteral("background:") + back + u';';

    const QString strokeWidth = netNum(el.borderW > 0 ? el.borderW : 1);
    // Boxes and lines are left out because they draw their own stroke at the end; a second border
    // would double or reshape it.
    if (el.border && !oneOf(type, {u"box", u"line", u"vline"})) {
        const QString colour = colourOf(el.borderColor);
        s += QStringLiteral("border:") + strokeWidth + QStringLiteral("px solid ") + (colour.isEmpty() ? QStringLiteral("#000") : colour) + u';';
    }
    QString fontColour;
    if (el.font) {
        const ReportLayout::Font &f = *el.font;
        fontColour = colourOf(f.color);
        if (f.size > 0)
            s += QStringLiteral("font-size:") + netNum(f.size) + QStringLiteral("pt;");
        if (f.bold)
            s += QStringLiteral("font-weight:700;");
        if (f.italic)
            s += QStringLiteral("font-style:italic;");
        if (f.underline)
            s += QStringLiteral("text-decoration:underline;");
        if (!fontColour.isEmpty())
            s += QStringLiteral("color:") + fontColour + u';';
        const std::optional<QString> barcode = BarcodeFonts::canonical(f.family);
        // A barcode font is named as its @font-face rule names it.
        const QString family = barcode ? *barcode : f.family.value_or(QString()).trimmed();
        if (!family.isEmpty())
            s += QStringLiteral("font-family:'OrvaneRiyal',") + quotedFamily(family) + u';';
        // Follows the pre-wrap of text elements and so replaces it. Blanks are kept, nothing
        // wraps, and the characters stay in left-to-right order even on an Arabic page, as a
        // barcode needs.
        if (barcode)
            s += QStringLiteral("white-space:pre;direction:ltr;unicode-bidi:bidi-override;");
    }
    // Shapes take their stroke from the font colour and not from borderColor, with black as the
    // default.
    const QString stroke = fontColour.isEmpty() ? QStringLiteral("#000") : fontColour;
    if (type == u"box")
        s += QStringLiteral("border:") + strokeWidth + QStringLiteral("px solid ") + stroke + u';';
    else if (type == u"line")
        s += QStringLiteral("border-top:") + strokeWidth + QStringLiteral("px solid ") + stroke + QStringLiteral(";height:0;");
    else if (type == u"vline")
        s += QStringLiteral("border-left:") + strokeWidth + QStringLiteral("px solid ") + stroke + QStringLiteral(";width:0;");
    return s;
}

// Places the extra text directly under the item name's design box, at 78% of its size but not
// below 6pt: 10pt gives 7.8pt, and 7pt gives 6pt.
QString ReportRenderer::_xcSubStyle(const ReportLayout::Element &el, bool isArabic)
{
    const double size = std::max(fontSizeOr10(el) * 0.78, 6.0);
    return QStringLiteral("position:absolute;left:") + netNum(el.x) + QStringLiteral("mm;top:") + netNum(el.y + el.h)
        + QStringLiteral("mm;width:") + netNum(el.w) + QStringLiteral("mm;text-align:") + alignOf(el, isArabic) + QStringLiteral(";font-size:") + netNum(size)
        + QStringLiteral("pt;color:#8a8a8a;line-height:1.1;");
}

// Returns nothing for a missing or hidden band. The rows passed in are those of the whole report,
// not of the current sheet, so formulas see the same set in every band.
QString ReportRenderer::_band(const ReportLayout &layout, const QString &name, const TextFields &fields,
                              bool isArabic, const QList<TextFields> &rows, AggregateMemo &memo,
                              double heightOverride, bool wrap)
{
    const ReportLayout::Band *band = layout.shown(name);
    if (!band)
        return {};
    // An override of 0 means the design height; render passes an estimate only for wrapping rows.
    const double height = heightOverride > 0 ? heightOverride : band->height;
    QString html = QStringLiteral("<div class=\"band\" style=\"height:") + netNum(height) + QStringLiteral("mm\">");
    // Elements are written in layout order, and as they are absolutely positioned, a later one
    // covers an earlier one where they overlap.
    for (const ReportLayout::Element &el : layout.elements) {
        if (el.band != name)
            continue;
        const QString type = el.typeText();
        // The style can hold quotes around font names, so it is encoded before it goes into the
        // attribute.
        const QString style = htmlEncode(_elStyle(el, isArabic, wrap));
        const QString value = _val(el, fields, rows, &memo);
        if (type == u"image") {
            html += QStringLiteral("<img class=\"el\" src=\"") + htmlEncode(value) + QStringLiteral("\" style=\"") + style + QStringLiteral("\">");
        } else if (type == u"qr" || type == u"barcode") {
            // The design's own format is passed on here because _val drops "notext" when it
            // formats the value.
            const QString src = CodeImage::forElement(type, value, el.format.value_or(QString()));
            html += QStringLiteral("<img class=\"el\" src=\"") + htmlEncode(src) + QStringLiteral("\" style=\"") + style + QStringLiteral("\">");
        } else {
            // Barcode text is prepared from the raw value and encoded only afterwards, so that
            // character references do not become part of the barcode.
            const QString shown = el.font ? BarcodeFonts::text(el.font->family, value) : value;
            html += QStringLiteral("<div class=\"el\" style=\"") + style + QStringLiteral("\">") + htmlEncode(shown) + QStringLiteral("</div>");
            const QString centre = fieldOf(fields, QStringLiteral("line.XCenterText"));
            if (name == u"detail" && isItemName(el.bindingText()) && !centre.isEmpty())
                html += QStringLiteral("<div class=\"el\" style=\"") + htmlEncode(_xcSubStyle(el, isArabic)) + QStringLiteral("\">")
                    + htmlEncode(centre) + QStringLiteral("</div>");
        }
    }
    return html + QStringLiteral("</div>");
}

QString ReportRenderer::render(const PrintDesign &design, const TextFields &fields, const QList<TextFields> &rows,
                               bool isArabic, const QString &title)
{
    const ReportLayout layout = _parse(design.layoutJson);
    // The design's language overrides the caller's, but only when it is "ar" or "en"; any other
    // value leaves the argument in force.
    if (layout.lang) {
        const QString lang = layout.lang->trimmed().toLower();
        if (lang == u"ar" || lang == u"en")
            isArabic = lang == u"ar";
    }
    const PageGeometry g = PageGeometry::of(design, layout);
    const BandPrint bands(layout);
    const ReportLayout::Band *detail = layout.shown(QStringLiteral("detail"));
    const double w = detail ? detail->height : 0;
    // Wrapping needs a visible detail band with a height and is off for label grids, where every
    // cell has the same size.
    const bool wrap = layout.detailWrap && w > 0 && !g.grid();

    // One memo serves both the estimates and the drawing, and lives no longer than this render and
    // its rows.
    AggregateMemo memo;
    QList<double> estimates;
    if (wrap)
        for (const TextFields &row : rows)
            estimates.append(_estRowH(layout, laidOver(fields, row), rows, w, &memo));
    const Paging paging{g, bands, w, rows.size(), wrap, estimates};
    const QList<RenderSheet> sheets = paging.sheets();

    QString pageSize = g.cssSize;
    if (g.roll) {
        // The single roll sheet is both first and last, so both sets of bands count. Heads of 30,
        // foots of 20, 10 rows of 5 and margins of 3 + 3 make 106 mm.
        const double sheetHeight = bands.heads(true, true) + bands.foots(true, true) + paging.rowsHeight(0, rows.size())
            + design.marginTop + design.marginBottom;
        pageSize = g.rollSize(std::max(sheetHeight, 40.0));
    }

    QString html = isArabic ? QStringLiteral("<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\">")
                            : QStringLiteral("<!DOCTYPE html><html lang=\"en\" dir=\"ltr\">");
    html += QStringLiteral("<head><meta charset=\"utf-8\"><meta name=\"x-print-ok\" content=\"designed\"><title>")
        + htmlEncode(title) + QStringLiteral("</title><style>") + styleSheet(layout, design, g, pageSize)
        + QStringLiteral("</style></head><body>");

    const QString bgImg = layout.bgImg.value_or(QString());
    const int count = int(sheets.size());
    for (int i = 0; i < count; ++i) {
        const bool first = i == 0;
        const bool last = i == count - 1;
        const TextFields sheet = sheetFields(fields, i + 1, count, isArabic);
        // Only sheets with a successor ask for a page break; one after the last sheet would print
        // a blank page.
        html += last ? QStringLiteral("<div class=\"page\">") : QStringLiteral("<div class=\"page brk\">");
        // Written before the bands, so they are painted over the background.
        if (!bgImg.isEmpty() && layout.bgPrint)
            html += QStringLiteral("<img class=\"bgprint\" src=\"") + htmlEncode(bgImg) + QStringLiteral("\" alt=\"\">");
        for (const char *name : {"reportHeader", "pageHeader", "columnHeader"})
            if (bands.prints(name, first, last))
                html += _band(layout, name, sheet, isArabic, rows, memo);

        if (g.grid())
            html += QStringLiteral("<div class=\"lblgrid\">");
        // Row numbers run over the whole report, so they index both the rows and their estimates
        // directly. The sheet's fields are the base, which lets a detail element show the page
        // number.
        for (qsizetype r = sheets[i].first; r < sheets[i].first + sheets[i].count; ++r)
            html += _band(layout, QStringLiteral("detail"), laidOver(sheet, rows[r]), isArabic, rows, memo,
                          wrap ? estimates[r] : 0, wrap);
        if (g.grid())
            html += QStringLiteral("</div>");

        // Takes up the height left on the sheet and so pushes the footers to its bottom edge.
        html += QStringLiteral("<div class=\"fill\"></div>");
        for (const char *name : {"reportFooter", "pageFooter"})
            if (bands.prints(name, first, last))
                html += _band(layout, name, sheet, isArabic, rows, memo);
        html += QStringLiteral("</div>");
    }
    return html + QStringLiteral("</body></html>");
}
