/*
 * Builds the workbook as a ZIP of XML parts. buildXlsx adds the small fixed parts whole, then
 * streams the sheet: writeSheet collects cells in a string and passes it to the open ZIP entry
 * each time it reaches flushAt. cell chooses the XML form of a value through kindOf, and text goes
 * through esc, which drops what XML cannot hold. The parts find one another by path and
 * relationship id, so renaming one means changing contentTypes and the relationship parts as well.
 */
#include "export/Xlsx.h"

#include "export/ZipWriter.h"

#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cmath>
#include <string>
#include <string_view>

namespace xlsx {

namespace {

using namespace std::string_view_literals;

constexpr auto declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"sv;
constexpr auto mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"sv;
constexpr auto relsNs = "http://schemas.openxmlformats.org/package/2006/relationships"sv;
constexpr auto officeRelsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"sv;
// 256 KiB, counted in UTF-8 bytes of finished XML.
constexpr size_t flushAt = 1 << 18;
// Excel accepts sheet names of at most 31 characters.
constexpr int sheetNameLimit = 31;
// Stays below 2^53 (about 9e15), up to which a double holds whole numbers exactly, and well inside
// long long.
constexpr double wholeNumberLimit = 1e15;

bool needsEscape(char16_t u)
{
    // Tab, line feed and carriage return are the C0 controls XML 1.0 allows. The others count as
    // needing an escape so that esc gets to drop them.
    if (u < 0x20)
        return u != '\t' && u != '\n' && u != '\r';
    return u == '&' || u == '<' || u == '>' || u == '"';
}

// Characters XML 1.0 does not allow besides the C0 controls: U+FFFE, U+FFFF and
// surrogates that are not part of a pair.
bool outsideXml(QStringView text, qsizetype at)
{
    const char16_t u = text[at].unicode();
    if (u == 0xFFFE || u == 0xFFFF)
        return true;
    // A surrogate passes only beside its partner: a high one needs a low one right after it, a low
    // one a high one right before it.
    if (QChar::isHighSurrogate(u))
        return at + 1 >= text.size() || !QChar::isLowSurrogate(text[at + 1].unicode());
    if (QChar::isLowSurrogate(u))
        return at == 0 || !QChar::isHighSurrogate(text[at - 1].unicode());
    return false;
}

bool needsCare(QStringView text, qsizetype at) { return needsEscape(text[at].unicode()) || outsideXml(text, at); }

// Escapes UTF-8 text for element content and attribute values. The
// characters escaped and dropped here are all ASCII, so bytes can be handled one by one.
void esc(std::string &out, std::string_view utf8)
{
    for (const char ch : utf8) {
        const auto u = static_cast<unsigned char>(ch);
        if (!needsEscape(u)) {
            out += ch;
            continue;
        }
        switch (u) {
        case '&': out += "&amp;"sv; break;
        case '<': out += "&lt;"sv; break;
        case '>': out += "&gt;"sv; break;
        case '"': out += "&quot;"sv; break;
        default: break; // other C0 controls are not allowed in XML 1.0: dropped
        }
    }
}

void appendUtf8(std::string &out, QStringView text)
{
    // Stateless, so a call carries nothing over to the next cell's text.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const size_t at = out.size();
    // Grows the string to the encoder's upper bound and encodes in place; the second resize cuts
    // it back to the bytes really written. This spares a temporary byte array per cell.
    out.resize(at + size_t(encoder.requiredSpace(text.size())));
    const char *end = encoder.appendToBuffer(out.data() + at, text);
    out.resize(size_t(end - out.data()));
}

// Most cells need no escaping: their text is encoded straight into the sheet.
void esc(std::string &out, QStringView text)
{
    qsizetype at = 0;
    // Reaching the end means nothing needs care, which also covers empty text.
    while (at < text.size() && !needsCare(text, at))
        ++at;
    if (at == text.size()) {
        appendUtf8(out, text);
        return;
    }
    // Lone surrogates, U+FFFE and U+FFFF have to go while the text is still UTF-16, because the
    // byte-wise esc recognises ASCII characters only.
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!outsideXml(text, i))
            kept.append(text[i]);
    }
    const QByteArray utf8 = kept.toUtf8();
    esc(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void col(std::string &out, int index)
{
    char letters[8];
    int at = sizeof letters;
    // Column letters count from 1 without a zero digit, hence the n - 1. Index 27 starts as n =
    // 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A, so the name is AB. The 64-bit n keeps
    // index + 1 from overflowing, and an int needs at most 7 letters.
    for (qint64 n = qint64(index) + 1; n >= 1; n = (n - 1) / 26)
        letters[--at] = char('A' + (n - 1) % 26);
    out.append(letters + at, sizeof letters - size_t(at));
}

template <typename T>
void appendDecimal(std::string &out, T value)
{
    // Wide enough for the types used here: a 64-bit integer takes up to 20 characters and the
    // shortest form of a double up to 24. to_chars also ignores the locale, so the decimal sign is
    // always a point.
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(result.ptr - buf));
}

void appendReal(std::string &out, double value)
{
    // Whole values go out as plain digits: 100000.0 gives 100000, where the shortest double form
    // would be 1e+05.
    if (value == std::trunc(value) && std::fabs(value) < wholeNumberLimit)
        appendDecimal(out, static_cast<long long>(value));
    else
        appendDecimal(out, value); // shortest text that reads back to the same value
}

enum class Kind { Absent, Signed, Unsigned, Real, Text };

Kind kindOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Long:
    case QMetaType::Short:
        return Kind::Signed;
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::ULong:
    case QMetaType::UShort:
        return Kind::Unsigned;
    case QMetaType::Double: case QMetaType::Float:
        // A sheet number cannot be NaN or infinite, so such values are written as text.
        return std::isfinite(value.toDouble()) ? Kind::Real : Kind::Text;
    default:
        // A null QVariant ends up here and becomes an empty cell; types not listed above, such as
        // bool or dates, become text.
        return value.isNull() ? Kind::Absent : Kind::Text;
    }
}

QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    // kindOf sends finite reals to Kind::Real, so a real that arrives here is NaN or an infinity.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (std::isnan(d))
            return QStringLiteral("NaN");
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    return value.toString();
}

void cell(std::string &out, qint64 r, int c, const QVariant &value, bool bold = false)
{
    out += R"(<c r=")"sv;
    col(out, c);
    // r and c count from 0 while cell references count rows from 1: r = 0, c = 0 gives A1.
    appendDecimal(out, r + 1);
    // The leading quote closes the r attribute. Style 1 is the second entry of cellXfs in
    // styles(), the bold one.
    out += bold ? R"(" s="1")"sv : R"(")"sv;
    const Kind kind = kindOf(value);
    switch (kind) {
    case Kind::Absent:
        out += "/>"sv;
        return;
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Real:
        out += "><v>"sv;
        if (kind == Kind::Signed)
            appendDecimal(out, value.toLongLong());
        else if (kind == Kind::Unsigned)
            appendDecimal(out, value.toULongLong());
        else
            appendReal(out, value.toDouble());
        out += "</v></c>"sv;
        return;
    case Kind::Text:
        // The text sits in the cell itself, so the workbook needs no shared-strings part.
        // xml:space keeps leading and trailing blanks.
        out += R"( t="inlineStr"><is><t xml:space="preserve">)"sv;
        esc(out, textOf(value));
        out += "</t></is></c>"sv;
        return;
    }
}

std::string cleanSheetName(const QString &name)
{
    std::string out;
    // Cut before escaping, so an ampersand counts as one character and no entity is split. If the
    // cut separates a surrogate pair, esc drops the half that is left.
    esc(out, QStringView(name).left(sheetNameLimit));
    for (char &ch : out) {
        // These characters are not allowed in sheet names. None of them occurs in an entity
        // written by esc, so replacing them in the escaped bytes leaves entities whole.
        if ("\\/?*[]:"sv.find(ch) != std::string_view::npos)
            ch = ' ';
    }
    return out;
}

std::string concat(std::initializer_list<std::string_view> pieces)
{
    std::string out;
    for (const std::string_view piece : pieces)
        out += piece;
    return out;
}

std::string contentTypes()
{
    // The default for the xml extension is a generic type, so the workbook, sheet and styles parts
    // each need an Override with their exact path.
    return concat({declaration,
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(</Types>)"});
}

std::string packageRels()
{
    // A reader starts from this relationship to find the workbook part.
    return concat({declaration, R"(<Relationships xmlns=")", relsNs, R"(">)",
                   R"(<Relationship Id="rId1" Type=")", officeRelsNs,
                   R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"});
}

std::string workbook(const QString &sheetName)
{
    // The sheet's r:id has to match the worksheet's Id in workbookRels. The string from
    // cleanSheetName lives until the end of this statement, so concat can still read it through
    // its view.
    return concat({declaration, R"(<workbook xmlns=")", mainNs, R"(" xmlns:r=")", officeRelsNs,
                   R"("><sheets><sheet name=")", cleanSheetName(sheetName),
                   R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)"});
}

std::string workbookRels()
{
    return concat({declaration, R"(<Relationships xmlns=")", relsNs, R"(">)",
                   R"(<Relationship Id="rId1" Type=")", officeRelsNs,
                   R"(/worksheet" Target="worksheets/sheet1.xml"/>)",
                   R"(<Relationship Id="rId2" Type=")", officeRelsNs,
                   R"(/styles" Target="styles.xml"/></Relationships>)"});
}

std::string styles()
{
    // Cells refer to cellXfs by position, so the order matters: 0 is plain, 1 is bold. Excel
    // reserves the first two fills for none and gray125, which is why both are listed though the
    // cells use fill 0. The count attributes have to follow any change to the lists.
    return concat({declaration, R"(<styleSheet xmlns=")", mainNs, R"(">)",
        R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
        R"(<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
        R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
        R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
        R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
        R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
        R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>)"
        R"(</styleSheet>)"});
}

void writeSheetStart(std::string &out, const QStringList &headers, bool rightToLeft)
{
    out += declaration;
    out += concat({R"(<worksheet xmlns=")", mainNs, R"(">)"});
    out += R"(<sheetViews><sheetView workbookViewId="0")"sv;
    if (rightToLeft)
        out += R"( rightToLeft="1")"sv;
    // The format fixes the order of these elements: sheetViews, then cols, then sheetData. The
    // pane freezes one row, so scrolling starts at A2.
    out += R"(><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
           R"(</sheetView></sheetViews><cols>)"sv;
    for (int i = 0; i < headers.size(); ++i) {
        // A header of 12 characters still gets width 14; one of 13 gets 24.
        const bool wide = i == 0 || headers[i].size() >= 13;
        out += R"(<col min=")"sv;
        appendDecimal(out, i + 1);
        out += R"(" max=")"sv;
        appendDecimal(out, i + 1);
        out += wide ? R"(" width="24" customWidth="1"/>)"sv : R"(" width="14" customWidth="1"/>)"sv;
    }
    out += R"(</cols><sheetData><row r="1">)"sv;
    for (int c = 0; c < headers.size(); ++c)
        cell(out, 0, c, headers[c], true);
    out += "</row>"sv;
}

void write(ZipWriter &zip, const std::string &bytes)
{
    zip.write(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

void writeSheet(ZipWriter &zip, const QStringList &headers, const QList<QVariantList> &rows,
                bool rightToLeft)
{
    // The sheet goes to the compressor in pieces, so it never exists whole.
    std::string pending;
    // The extra 4 KiB leaves room for the cell that crosses flushAt, so the string regrows only
    // for an unusually long one.
    pending.reserve(flushAt + (1 << 12));
    writeSheetStart(pending, headers, rightToLeft);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Row 0 is the header, so rows[0] gets r = 1 and is written as sheet row 2.
        const qint64 r = qint64(i) + 1;
        pending += R"(<row r=")"sv;
        appendDecimal(pending, r + 1);
        pending += R"(">)"sv;
        const QVariantList &row = rows[i];
        for (qsizetype c = 0; c < row.size(); ++c) {
            cell(pending, r, int(c), row[c]);
            // Checked after each cell instead of each row, so a very wide row does not pile up in
            // memory either.
            if (pending.size() >= flushAt) {
                write(zip, pending);
                pending.clear(); // keeps its capacity
            }
        }
        pending += "</row>"sv;
    }
    pending += "</sheetData></worksheet>"sv;
    write(zip, pending);
}

void addPart(ZipWriter &zip, const char *name, const std::string &xml)
{
    zip.beginEntry(name);
    write(zip, xml);
    zip.endEntry();
}

}

QByteArray buildXlsx(const QStringList &headers, const QList<QVariantList> &rows,
                     bool rightToLeft, const QString &sheetName)
{
    ZipWriter zip;
    addPart(zip, "[Content_Types].xml", contentTypes());
    addPart(zip, "_rels/.rels", packageRels());
    addPart(zip, "xl/workbook.xml", workbook(sheetName));
    addPart(zip, "xl/_rels/workbook.xml.rels", workbookRels());
    addPart(zip, "xl/styles.xml", styles());
    // The sheet does not go through addPart, which would need its whole XML in one string.
    zip.beginEntry("xl/worksheets/sheet1.xml");
    writeSheet(zip, headers, rows, rightToLeft);
    zip.endEntry();
    return zip.finish();
}

}
