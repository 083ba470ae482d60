#include "export/Xlsx.h"

#include "export/ZipWriter.h"

#include <charconv>
#include <cmath>

namespace xlsx {

namespace {

constexpr char declaration[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr char mainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char relsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char officeRelsNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr qsizetype flushAt = 1 << 18;
constexpr int sheetNameLimit = 31;
constexpr double wholeNumberLimit = 1e15;

// Escapes UTF-8 text for element content and attribute values. The
// characters escaped and dropped are all ASCII, so bytes can be handled one by one.
void esc(QByteArray &out, QByteArrayView utf8)
{
    for (const char ch : utf8) {
        const auto u = static_cast<unsigned char>(ch);
        switch (u) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"': out.append("&quot;"); break;
        case '\t': case '\n': case '\r': out.append(ch); break;
        default:
            if (u >= 0x20)
                out.append(ch);
            // other C0 controls are not allowed in XML 1.0: dropped
        }
    }
}

void esc(QByteArray &out, const QString &text)
{
    esc(out, QByteArrayView(text.toUtf8()));
}

void col(QByteArray &out, int index)
{
    char letters[8];
    int at = sizeof letters;
    for (qint64 n = qint64(index) + 1; n >= 1; n = (n - 1) / 26)
        letters[--at] = char('A' + (n - 1) % 26);
    out.append(letters + at, qsizetype(sizeof letters) - at);
}

template <typename T>
void appendDecimal(QByteArray &out, T value)
{
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr - buf);
}

void appendReal(QByteArray &out, double value)
{
    if (value == std::trunc(value) && std::fabs(value) < wholeNumberLimit)
        appendDecimal(out, static_cast<long long>(value));
    else
        appendDecimal(out, value); // shortest text that reads back to the same value
}

enum class Kind { Absent, Signed, Unsigned, Real, Text };

Kind kindOf(const QVariant &value)
{
    if (value.isNull())
        return Kind::Absent;
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Long:
    case QMetaType::Short:
        return Kind::Signed;
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::ULong:
    case QMetaType::UShort:
        return Kind::Unsigned;
    case QMetaType::Double: case QMetaType::Float:
        return std::isfinite(value.toDouble()) ? Kind::Real : Kind::Text;
    default:
        return Kind::Text;
    }
}

QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (std::isnan(d))
            return QStringLiteral("NaN");
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    return value.toString();
}

void cell(QByteArray &out, qint64 r, int c, const QVariant &value, bool bold = false)
{
    out.append("<c r=\"");
    col(out, c);
    appendDecimal(out, r + 1);
    out.append(bold ? "\" s=\"1\"" : "\"");
    const Kind kind = kindOf(value);
    switch (kind) {
    case Kind::Absent:
        out.append("/>");
        return;
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Real:
        out.append("><v>");
        if (kind == Kind::Signed)
            appendDecimal(out, value.toLongLong());
        else if (kind == Kind::Unsigned)
            appendDecimal(out, value.toULongLong());
        else
            appendReal(out, value.toDouble());
        out.append("</v></c>");
        return;
    case Kind::Text:
        out.append(R"( t="inlineStr"><is><t xml:space="preserve">)");
        esc(out, textOf(value));
        out.append("</t></is></c>");
        return;
    }
}

QByteArray cleanSheetName(const QString &name)
{
    QByteArray out;
    esc(out, name.left(sheetNameLimit));
    for (char &ch : out) {
        if (QByteArrayView("\\/?*[]:").contains(ch))
            ch = ' ';
    }
    return out;
}

QByteArray part(const char *body)
{
    return QByteArray(declaration) + body;
}

QByteArray contentTypes()
{
    return part(
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(</Types>)");
}

QByteArray packageRels()
{
    return part("")
        + "<Relationships xmlns=\"" + relsNs + "\">"
        + "<Relationship Id=\"rId1\" Type=\"" + officeRelsNs
        + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

QByteArray workbook(const QString &sheetName)
{
    return part("")
        + "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + officeRelsNs + "\">"
        + "<sheets><sheet name=\"" + cleanSheetName(sheetName)
        + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

QByteArray workbookRels()
{
    return part("")
        + "<Relationships xmlns=\"" + relsNs + "\">"
        + "<Relationship Id=\"rId1\" Type=\"" + officeRelsNs
        + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        + "<Relationship Id=\"rId2\" Type=\"" + officeRelsNs
        + "/styles\" Target=\"styles.xml\"/></Relationships>";
}

QByteArray styles()
{
    return part("")
        + "<styleSheet xmlns=\"" + mainNs + "\">"
        + R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
          R"(<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
          R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
          R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
          R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
          R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
          R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
          R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>)"
          R"(</styleSheet>)";
}

void writeSheetStart(QByteArray &out, const QStringList &headers, bool rightToLeft)
{
    out.append(declaration);
    out.append("<worksheet xmlns=\"").append(mainNs).append("\">");
    out.append(R"(<sheetViews><sheetView workbookViewId="0")");
    if (rightToLeft)
        out.append(R"( rightToLeft="1")");
    out.append(R"(><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
               R"(</sheetView></sheetViews><cols>)");
    for (int i = 0; i < headers.size(); ++i) {
        const bool wide = i == 0 || headers[i].size() >= 13;
        out.append("<col min=\"");
        appendDecimal(out, i + 1);
        out.append("\" max=\"");
        appendDecimal(out, i + 1);
        out.append(wide ? R"(" width="24" customWidth="1"/>)" : R"(" width="14" customWidth="1"/>)");
    }
    out.append(R"(</cols><sheetData><row r="1">)");
    for (int c = 0; c < headers.size(); ++c)
        cell(out, 0, c, headers[c], true);
    out.append("</row>");
}

void flushIfFull(ZipWriter &zip, QByteArray &pending)
{
    if (pending.size() >= flushAt) {
        zip.write(pending);
        pending.clear();
    }
}

void writeSheet(ZipWriter &zip, const QStringList &headers, const QList<QVariantList> &rows,
                bool rightToLeft)
{
    QByteArray pending;
    pending.reserve(flushAt + (1 << 12));
    writeSheetStart(pending, headers, rightToLeft);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qint64 r = qint64(i) + 1;
        pending.append("<row r=\"");
        appendDecimal(pending, r + 1);
        pending.append("\">");
        const QVariantList &row = rows[i];
        for (qsizetype c = 0; c < row.size(); ++c) {
            cell(pending, r, int(c), row[c]);
            flushIfFull(zip, pending);
        }
        pending.append("</row>");
    }
    pending.append("</sheetData></worksheet>");
    zip.write(pending);
}

void addPart(ZipWriter &zip, const char *name, const QByteArray &xml)
{
    zip.beginEntry(name);
    zip.write(xml);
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
    zip.beginEntry("xl/worksheets/sheet1.xml");
    writeSheet(zip, headers, rows, rightToLeft);
    zip.endEntry();
    return zip.finish();
}

}
