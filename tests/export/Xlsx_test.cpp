/*
 * Checks the workbook writer from two sides: the exact bytes of its XML parts, and what
 * independent programs make of the file. Each test passes headers, rows, a direction flag and a
 * sheet name to buildXlsx and puts the result into a temporary file through Workbook. From there
 * unzip tests the archive or extracts single parts, and a Python script with openpyxl reads the
 * cells back as JSON. The machine therefore needs unzip and python3 with openpyxl.
 */
#include "export/Xlsx.h"

#include "ExternalTools.h"
#include "support/Artifacts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace external_tools;

constexpr char declaration[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Reads a workbook back with openpyxl and the standard zipfile module and
// prints what the tests look at as JSON.
constexpr char readerScript[] = R"PY(
import json, sys, zipfile, openpyxl
path = sys.argv[1]
entries = [[i.filename, i.compress_type] for i in zipfile.ZipFile(path).infolist()]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.font.b:
            continue
        cells[c.coordinate] = {"v": c.value, "t": c.data_type, "b": bool(c.font.b)}
widths = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps({"entries": entries, "sheets": len(wb.worksheets), "title": ws.title,
                  "freeze": ws.freeze_panes, "rtl": bool(ws.sheet_view.rightToLeft),
                  "cells": cells, "widths": widths}, ensure_ascii=False))
)PY";

// Holds the bytes as a file because the outside tools take a path. The file lives only as long as
// this object, so the tools must be run through it while it exists.
class Workbook {
public:
    explicit Workbook(const QByteArray &bytes) : path_(dir_.filePath("book.xlsx"))
    {
        // The file object is closed, and so flushed, at the end of the constructor, before any
        // tool opens the path. A failed write is recorded as a test failure but does not stop the
        // test.
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "could not write " << path_.toStdString();
    }

    const QString &path() const { return path_; }

    // One part's bytes as unzip extracts them. unzip reads names as patterns,
    // so brackets are matched through a one-character class.
    QByteArray part(QString name) const
    {
        // "[Content_Types].xml" becomes "[[]Content_Types].xml". Only the opening bracket starts a
        // class, so the closing one can stay as it is.
        name.replace(QLatin1String("["), QLatin1String("[[]"));
        const ToolRun r = run("unzip", {"-p", path_, name});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

    // Makes unzip check each entry against its checksum without extracting it. The caller gets the
    // whole run and can show the tool's output on failure.
    ToolRun testArchive() const { return run("unzip", {"-t", path_}); }

    // The script leaves out cells that have neither a value nor bold type, so an empty cell is
    // missing from the result. If the script fails, the failure is recorded and the object
    // returned is empty.
    QJsonObject readBack() const
    {
        const ToolRun r = run(debianPython, {"-c", readerScript, path_});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }

private:
    // Must stay declared before path_, whose initializer asks this directory for the file's name.
    QTemporaryDir dir_;
    QString path_;
};

// The temporary workbook lives until the end of the statement, which is long enough, as part()
// returns its own bytes.
QByteArray sheetXml(const QStringList &headers, const QList<QVariantList> &rows)
{
    return Workbook(xlsx::buildXlsx(headers, rows, false, "S")).part("xl/worksheets/sheet1.xml");
}

// The text of <row r="n">…</row> inside a sheet.
QByteArray rowXml(const QByteArray &sheet, int n)
{
    // The closing quote and bracket belong to the search text; without them row 1 would also be
    // found in row 10. A row that is not there gives empty bytes.
    const QByteArray open = "<row r=\"" + QByteArray::number(n) + "\">";
    const qsizetype from = sheet.indexOf(open);
    if (from < 0)
        return {};
    const qsizetype to = sheet.indexOf("</row>", from);
    return sheet.mid(from + open.size(), to - from - open.size());
}

TEST(XlsxWriter, WritesTheSixPartsExactlyInOrderAsDeflateEntries)
{
    const Workbook book(xlsx::buildXlsx({"Code", "Item name", "Quantity"},
                                        {{"A-1", "Bolt", 5.0}}, false, "Count"));
    const ToolRun check = book.testArchive();
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

    const QJsonArray entries = book.readBack()["entries"].toArray();
    const QStringList names = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                               "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                               "xl/worksheets/sheet1.xml"};
    ASSERT_EQ(entries.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(entries[i][0].toString(), names[i]);
        // 8 is the zip format's number for deflate; an entry stored without compression would have
        // 0.
        EXPECT_EQ(entries[i][1].toInt(), 8) << "entry " << i << " is not deflated";
    }

    // A byte array is needed here because two character arrays can't be joined with +.
    const QByteArray d = declaration;
    EXPECT_EQ(book.part("[Content_Types].xml"),
              d + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                  R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                  R"(<Default Extension="xml" ContentType="application/xml"/>)"
                  R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                  R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
                  R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
                  R"(</Types>)");
    EXPECT_EQ(book.part("_rels/.rels"),
              d + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
                  R"(</Relationships>)");
    // The sheet's r:id has to be an Id listed in workbook.xml.rels below; both are rId1, which
    // leads to worksheets/sheet1.xml.
    EXPECT_EQ(book.part("xl/workbook.xml"),
              d + R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                  R"(<sheets><sheet name="Count" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    EXPECT_EQ(book.part("xl/_rels/workbook.xml.rels"),
              d + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
                  R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
                  R"(</Relationships>)");
    // The second entry of cellXfs uses font 1, the bold one. Header cells point to it by index
    // with s="1", so the order of these entries must not change.
    EXPECT_EQ(book.part("xl/styles.xml"),
              d + R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                  R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
                  R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
                  R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
                  R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
                  R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>)"
                  R"(</styleSheet>)");
    // Header cells carry the bold style, while data cells have no style attribute and so get style
    // 0. The number 5.0 is written as 5, and the frozen pane keeps row 1 in view.
    EXPECT_EQ(book.part("xl/worksheets/sheet1.xml"),
              d + R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                  R"(<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView></sheetViews>)"
                  R"(<cols><col min="1" max="1" width="24" customWidth="1"/><col min="2" max="2" width="14" customWidth="1"/><col min="3" max="3" width="14" customWidth="1"/></cols>)"
                  R"(<sheetData><row r="1">)"
                  R"(<c r="A1" s="1" t="inlineStr"><is><t xml:space="preserve">Code</t></is></c>)"
                  R"(<c r="B1" s="1" t="inlineStr"><is><t xml:space="preserve">Item name</t></is></c>)"
                  R"(<c r="C1" s="1" t="inlineStr"><is><t xml:space="preserve">Quantity</t></is></c>)"
                  R"(</row><row r="2">)"
                  R"(<c r="A2" t="inlineStr"><is><t xml:space="preserve">A-1</t></is></c>)"
                  R"(<c r="B2" t="inlineStr"><is><t xml:space="preserve">Bolt</t></is></c>)"
                  R"(<c r="C2"><v>5</v></c>)"
                  R"(</row></sheetData></worksheet>)");
}

TEST(XlsxWriter, WritesEachKindOfValueAsItsCell)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Null gives a cell without content, while an empty text still gets its text element. Negative
    // zero loses its sign, and whole doubles are written out in full up to 999999999999999, with
    // 1e15 already in exponent form. 9007199254740993 is 2^53 + 1, which a double can't hold, so
    // integers must not pass through one. NaN, the infinities and booleans become text, and the
    // text "12" stays text.
    const struct {
        QVariant value;
        QByteArray cell; // with the reference written as @
    } cases[] = {
        {QVariant(), R"(<c r="@"/>)"},
        {3.0, R"(<c r="@"><v>3</v></c>)"},
        {-2.0, R"(<c r="@"><v>-2</v></c>)"},
        {-0.0, R"(<c r="@"><v>0</v></c>)"},
        {1.5, R"(<c r="@"><v>1.5</v></c>)"},
        {0.1, R"(<c r="@"><v>0.1</v></c>)"},
        {1.0 / 3, R"(<c r="@"><v>0.3333333333333333</v></c>)"},
        {999999999999999.0, R"(<c r="@"><v>999999999999999</v></c>)"},
        {1e15, R"(<c r="@"><v>1e+15</v></c>)"},
        {-2.5e-7, R"(<c r="@"><v>-2.5e-07</v></c>)"},
        {7, R"(<c r="@"><v>7</v></c>)"},
        {-12, R"(<c r="@"><v>-12</v></c>)"},
        {qint64(9007199254740993), R"(<c r="@"><v>9007199254740993</v></c>)"},
        {std::numeric_limits<quint64>::max(), R"(<c r="@"><v>18446744073709551615</v></c>)"},
        {nan, R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">NaN</t></is></c>)"},
        {inf, R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">Infinity</t></is></c>)"},
        {-inf, R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">-Infinity</t></is></c>)"},
        {true, R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">true</t></is></c>)"},
        {QString("12"), R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">12</t></is></c>)"},
        {QString(""), R"(<c r="@" t="inlineStr"><is><t xml:space="preserve"></t></is></c>)"},
        {QString("a<b>&c\"d'e"),
         R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">a&lt;b&gt;&amp;c&quot;d'e</t></is></c>)"},
        {QString::fromUtf8("x\x01y\x1fz\x0bw\x0c\x08"),
         R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">xyzw</t></is></c>)"},
        {QString("a\tb\nc\rd"),
         "<c r=\"@\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a\tb\nc\rd</t></is></c>"},
        {QString::fromUtf8("مسمار  ١٠"),
         QByteArray(R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">)") + "مسمار  ١٠</t></is></c>"},
        // XML 1.0 has no U+FFFE, U+FFFF or unpaired surrogates either; pairs and U+FFFD stay.
        {QStringLiteral("a\uFFFEb\uFFFFc"), R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">abc</t></is></c>)"},
        {QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y") + QChar(0xDE00) + QStringLiteral("<") + QChar(0xDE00),
         R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">xy&lt;</t></is></c>)"},
        {QString::fromUtf8("\xF0\x9F\x98\x80\xEF\xBF\xBD"),
         QByteArray(R"(<c r="@" t="inlineStr"><is><t xml:space="preserve">)") + "\xF0\x9F\x98\x80\xEF\xBF\xBD</t></is></c>"},
    };
    QList<QVariantList> rows;
    for (const auto &c : cases)
        rows.append(QVariantList{c.value});
    const QByteArray sheet = sheetXml({"v"}, rows);
    // Row 1 is the header, so the first value stands in row 2.
    int r = 2;
    for (const auto &c : cases) {
        QByteArray expected = c.cell;
        // Turns the placeholder into the real reference, such as A2. It replaces every @ in the
        // text, so no case may use that sign in its value.
        expected.replace("@", "A" + QByteArray::number(r));
        EXPECT_EQ(rowXml(sheet, r), expected) << "value " << c.value.toString().toStdString();
        ++r;
    }
}

TEST(XlsxWriter, EverySheetIsWellFormedWhateverTheTextsHold)
{
    // The two surrogate halves are parted only by control characters. If those were removed first,
    // the halves would join into a valid pair and stay in the text, so each half has to be judged
    // by its original neighbours. Only "end" may be left.
    const QString hostile = QStringLiteral("\uFFFE\uFFFF") + QChar(0xDBFF) + QStringLiteral("\u0001\u0008") + QChar(0xDC00)
        + QStringLiteral("end");
    // The same text is used as header, cell and sheet name, since the name goes into workbook.xml
    // and the others into the sheet.
    const Workbook book(xlsx::buildXlsx({hostile}, {{hostile, 1.5}}, false, hostile));
    for (const char *part : {"xl/worksheets/sheet1.xml", "xl/workbook.xml"}) {
        // The reader meets an error only when it gets there, so each part is read to its end
        // before asking.
        QXmlStreamReader xml(book.part(part));
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << part << ": " << xml.errorString().toStdString();
    }
    const QJsonObject back = book.readBack();
    EXPECT_EQ(back["cells"].toObject()["A2"].toObject()["v"].toString(), "end");
}

TEST(XlsxWriter, GivesWideColumnsToTheFirstAndToLongHeaders)
{
    // The lengths lie around the limit: 12 characters still give width 14 and 13 give 24. The
    // first column is wide although its header has only two characters.
    const QByteArray sheet = sheetXml({"ab", QString(12, 'x'), QString(13, 'y'), QString(16, 'z'),
                                       QString::fromUtf8("الكمية المعدودة")},
                                      {});
    EXPECT_TRUE(sheet.contains(R"(<cols><col min="1" max="1" width="24" customWidth="1"/>)"
                               R"(<col min="2" max="2" width="14" customWidth="1"/>)"
                               R"(<col min="3" max="3" width="24" customWidth="1"/>)"
                               R"(<col min="4" max="4" width="24" customWidth="1"/>)"
                               R"(<col min="5" max="5" width="24" customWidth="1"/></cols>)"))
        << sheet.toStdString();
}

TEST(XlsxWriter, CleansTheSheetName)
{
    // Characters not allowed in a sheet name become blanks, while control characters vanish. The
    // name is then held to 31 characters: 40 letters lose 9. In the last case 30 letters and a
    // two-unit character make 32 units, so the cut would leave half of that character, and the
    // half is dropped too.
    const struct {
        QString name;
        QByteArray written;
    } cases[] = {
        {"Stock/Count:1", "Stock Count 1"},
        {R"(a\b?c*d[e]f)", "a b c d e f"},
        {QString("abcdefghij").repeated(4), "abcdefghijabcdefghijabcdefghija"},
        {"R&D <x> \"q\"", "R&amp;D &lt;x&gt; &quot;q&quot;"},
        // cut before escaping: the ampersand is the 31st character and stays whole
        {QString(30, 'n') + "&tail", QByteArray(30, 'n') + "&amp;"},
        {QString::fromUtf8("a\x01" "b"), "ab"},
        {QString::fromUtf8("جرد المخزون"), "جرد المخزون"},
        // the cut falls inside a surrogate pair: its first half alone would not be XML
        {QString(30, 'n') + QString::fromUtf8("\xF0\x9F\x98\x80"), QByteArray(30, 'n')},
    };
    for (const auto &c : cases) {
        const QByteArray workbook =
            Workbook(xlsx::buildXlsx({"h"}, {}, false, c.name)).part("xl/workbook.xml");
        // The closing quote and the next attribute are part of the search, so a name with anything
        // left over at its end would not fit.
        EXPECT_TRUE(workbook.contains("<sheet name=\"" + c.written + "\" sheetId=\"1\""))
            << c.name.toStdString() << " gave " << workbook.toStdString();
    }
}

TEST(XlsxWriter, StockCountOpensInOpenpyxlWithStylesPaneAndDirection)
{
    const QStringList headers = {"رمز الصنف", "اسم الصنف", "الوحدة", "الكمية المعدودة",
                                 "الرصيد", "ملاحظة"};
    // The rows mix integers, doubles, texts with markup characters and a null, and the last one is
    // shorter than the header.
    const QList<QVariantList> rows = {
        {"1001", "مسمار حديد 5 سم", "علبة", 12, 11.5, QVariant()},
        {"1002", "برغي <M8> & صامولة", "قطعة", 240.0, 0, "تالف \"2\""},
        {"1003", "Cable 3x2.5", "متر", 0.25, -4, "نقص"},
        {"1004", "دهان أبيض"},
    };
    const QByteArray bytes = xlsx::buildXlsx(headers, rows, true, "جرد/المخزون");
    // Saved ahead of the checks, so the file is there to look at even when one of them fails.
    test_support::saveArtifact("stock-count.xlsx", bytes);
    const Workbook book(bytes);
    const ToolRun check = book.testArchive();
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    // The third argument of buildXlsx asks for right-to-left; here the attribute itself is
    // checked, and below what openpyxl understood of it.
    EXPECT_TRUE(book.part("xl/worksheets/sheet1.xml")
                    .contains(R"(<sheetView workbookViewId="0" rightToLeft="1"><pane )"));

    const QJsonObject read = book.readBack();
    EXPECT_EQ(read["sheets"].toInt(), 1);
    EXPECT_EQ(read["title"].toString(), "جرد المخزون");
    EXPECT_EQ(read["freeze"].toString(), "A2");
    EXPECT_TRUE(read["rtl"].toBool());
    const QJsonObject widths = read["widths"].toObject();
    EXPECT_EQ(widths["A"].toDouble(), 24);
    EXPECT_EQ(widths["B"].toDouble(), 14);
    // Column D is wide because its header has 15 characters; A is wide for being the first.
    EXPECT_EQ(widths["D"].toDouble(), 24);
    EXPECT_EQ(widths["F"].toDouble(), 14);

    const QJsonObject cells = read["cells"].toObject();
    const QString letters = "ABCDEF";
    for (int c = 0; c < headers.size(); ++c) {
        const QJsonObject h = cells[QString(letters[c]) + "1"].toObject();
        EXPECT_EQ(h["v"].toString(), headers[c]);
        EXPECT_TRUE(h["b"].toBool()) << "header " << c << " is not bold";
    }
    for (int i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < rows[i].size(); ++c) {
            // Data row 0 stands in sheet row 2, below the header, so index 3 of the last row leads
            // to row 5.
            const QString ref = QString(letters[c]) + QString::number(i + 2);
            const QVariant &value = rows[i][c];
            const QJsonObject got = cells[ref].toObject();
            if (value.isNull()) {
                // The reader skips cells without a value unless they are bold, so a null must be
                // absent from its result.
                EXPECT_FALSE(cells.contains(ref)) << ref.toStdString();
                continue;
            }
            EXPECT_FALSE(got["b"].toBool()) << ref.toStdString() << " is bold";
            if (value.typeId() == QMetaType::QString) {
                // openpyxl reports inline strings as type "s", the same as shared ones.
                EXPECT_EQ(got["t"].toString(), "s") << ref.toStdString();
                EXPECT_EQ(got["v"].toString(), value.toString()) << ref.toStdString();
            } else {
                EXPECT_EQ(got["t"].toString(), "n") << ref.toStdString();
                // Both sides are compared as doubles, so it doesn't matter that the rows hold 12
                // as an integer and 240 as a double.
                EXPECT_EQ(got["v"].toDouble(), value.toDouble()) << ref.toStdString();
            }
        }
    }
    EXPECT_FALSE(cells.contains("C5")) << "a short row grew cells";
}

TEST(XlsxWriter, ColumnLettersGoPastZZ)
{
    // The row is far wider than the two headers, so this also shows that data cells without a
    // header above them are written.
    QVariantList wide;
    for (int i = 0; i < 705; ++i)
        wide.append(i);
    const Workbook book(xlsx::buildXlsx({"a", "b"}, {wide}, false, "Wide"));
    const QJsonObject read = book.readBack();
    EXPECT_FALSE(read["rtl"].toBool());
    const QJsonObject cells = read["cells"].toObject();
    // Each cell holds its own column index, so the value read tells whether the letters were
    // right. One and two letters cover 26 + 676 = 702 columns, which makes ZZ index 701 and AAA
    // index 702.
    const struct {
        const char *ref;
        int index;
    } cases[] = {{"A2", 0}, {"Z2", 25}, {"AA2", 26}, {"AD2", 29}, {"AZ2", 51}, {"BA2", 52},
                 {"ZZ2", 701}, {"AAA2", 702}, {"AAC2", 704}};
    // The default of -1 keeps a missing cell from passing as the 0 expected in A2.
    for (const auto &c : cases)
        EXPECT_EQ(cells[c.ref].toObject()["v"].toInt(-1), c.index) << c.ref;
    // Two headers and 705 values; fewer would mean that two cells had been given the same
    // reference.
    EXPECT_EQ(cells.size(), 2 + 705);
}

TEST(XlsxWriter, LargeSheetSurvivesChunkedCompression)
{
    // Enough rows to bring the sheet above 2 MiB before compression, which the size check below
    // makes sure of.
    QList<QVariantList> rows;
    for (int i = 0; i < 30000; ++i)
        rows.append({QString("item-%1").arg(i), i, i * 0.5, QString::fromUtf8("صنف رقم %1").arg(i)});
    const Workbook book(xlsx::buildXlsx({"code", "n", "half", "name"}, rows, true, "Big"));
    const ToolRun check = book.testArchive();
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const QByteArray sheet = book.part("xl/worksheets/sheet1.xml");
    EXPECT_GT(sheet.size(), 2 << 20);
    // The rows are the 30000 of data and the header.
    EXPECT_EQ(sheet.count("<row "), 30001);
    // The last item has index 29999 and stands in row 30001; its half is 14999.5. Data lost or
    // mixed up near the end of the compressed stream would show here.
    EXPECT_EQ(rowXml(sheet, 30001),
              QByteArray(R"(<c r="A30001" t="inlineStr"><is><t xml:space="preserve">item-29999</t></is></c>)"
                         R"(<c r="B30001"><v>29999</v></c><c r="C30001"><v>14999.5</v></c>)"
                         R"(<c r="D30001" t="inlineStr"><is><t xml:space="preserve">)")
                  + "صنف رقم 29999</t></is></c>");
    // The closing tags come last in the part, so finding them at the very end shows that its tail
    // was not cut off.
    EXPECT_TRUE(sheet.endsWith("</row></sheetData></worksheet>"));
}

}
