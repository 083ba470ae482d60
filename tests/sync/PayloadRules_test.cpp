/*
 * Checks the small rules applied to payloads and their notes: reading a whole number out of a
 * loosely typed value, cutting a note to 250 code units, building and later numbering a note's
 * heading, and spotting one account used on both debit and credit. The larger tests run a table of
 * inputs through a single function and print the input on a mismatch. Payloads are parsed from
 * JSON text or built for the case, so the tests share nothing but the dash constant.
 */
#include "sync/AccGuard.h"
#include "sync/DocNote.h"
#include "sync/payload_rules.h"

#include "net/Js.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The mark a stamp carries in place of a blank number, and the one that withNumber() later
// replaces. Both tables build their expected text from it, so the two functions are held to the
// same character.
const QString dash = QStringLiteral("\u2014");

JsonObjectPtr payload(const char *text)
{
    // The text has to be a JSON object, because callers dereference the result without a check.
    return Json::parse(QByteArrayView(text)).object();
}

QString repeat(QChar c, qsizetype n)
{
    return QString(n, c);
}

TEST(PayloadInt, ReadsOnlyWholeValues)
{
    // Text is trimmed and may be signed or hexadecimal: "0x1f" is 1 * 16 + 15 = 31. A fraction, a
    // boolean, a list or a missing value gives 0, so a caller cannot tell "no integer" from a real
    // 0. The last two rows sit on the 64-bit edge: 2^63 is one too many and gives 0, while -2^63
    // still fits.
    const struct {
        JsonValue value;
        qint64 expected;
    } cases[] = {
        {" 12 ", 12}, {"12.5", 0}, {12.0, 12}, {12.5, 0}, {true, 0}, {-7, -7}, {"0x1f", 31}, {"-0x10", -16},
        {"+3", 3}, {"abc", 0}, {"", 0}, {JsonValue(), 0}, {JsonValue(JsonList::create()), 0},
        {JsonValue(JsonObject::create()), 0}, {-0.0, 0},
        // Whole reals outside the 64-bit range, and non-finite ones, have no integer.
        {1e19, 0}, {-1e300, 0}, {std::numeric_limits<double>::infinity(), 0}, {std::nan(""), 0},
        {"9223372036854775808", 0}, {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(payload_rules::payloadInt(c.value), c.expected) << Js::textOf(c.value).toStdString();
}

TEST(DocNoteFit, CutsAtTheLimitWithoutSplittingAPair)
{
    // 249 letters and a space make exactly 250, so nothing is cut and the space stays.
    const QString exact = repeat('a', 249) + ' ';
    EXPECT_EQ(DocNote::fit(exact), exact);
    EXPECT_EQ(DocNote::fit(repeat('a', 251)), repeat('a', 250));
    // 260 units are cut to 250, which leaves ten trailing spaces, and these go too. Trimming
    // belongs to the cut: the short text below keeps its spaces.
    EXPECT_EQ(DocNote::fit(repeat('a', 240) + repeat(' ', 20)), repeat('a', 240));
    EXPECT_EQ(DocNote::fit("  short  "), "  short  ");

    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two code units
    // The pair takes indexes 249 and 250, so a plain cut at 250 would keep its first half alone.
    // The result steps back to 249 units.
    const QString split = repeat('a', 249) + pair + repeat('b', 49);
    ASSERT_TRUE(split[249].isHighSurrogate());
    EXPECT_EQ(DocNote::fit(split), repeat('a', 249));
    // A pair that ends exactly at the limit stays whole.
    const QString whole = repeat('a', 248) + pair + repeat('b', 50);
    EXPECT_EQ(DocNote::fit(whole), repeat('a', 248) + pair);
    // Arabic text with no pairs is cut at 250.
    EXPECT_EQ(DocNote::fit(repeat(QChar(0x0645), 300)).size(), 250);
}

TEST(DocNoteCap, FitsTheDocumentAndItsLines)
{
    // The number 5, the bare 3 and the row without a note are there to be passed over unchanged.
    const JsonObjectPtr doc = payload(R"({"GetNote":"","MatsLS":[{"GetNote":""},{"GetNote":5},3,{"Other":1}],
        "Lines":[{"GetNote":"keep  "}]})");
    const QString longNote = repeat('n', 260);
    Js(doc).set("GetNote", longNote + "   ");
    doc->value(u"MatsLS").list()->at(0).object()->insert("GetNote", longNote);
    DocNote::capPayload(*doc);
    EXPECT_EQ(doc->value(u"GetNote").text(), repeat('n', 250));
    EXPECT_EQ(doc->value(u"MatsLS").list()->at(0).object()->value(u"GetNote").text(), repeat('n', 250));
    EXPECT_EQ(Json::encode(doc->value(u"MatsLS").list()->at(1)), R"({"GetNote":5})");
    EXPECT_EQ(doc->value(u"Lines").list()->at(0).object()->value(u"GetNote").text(), "keep  ");

    // A note that is no text, and row lists that are no lists, must come through without a change
    // or a failure.
    const JsonObjectPtr odd = payload(R"({"GetNote":7,"MatsLS":"x","Lines":{"GetNote":"a"}})");
    DocNote::capPayload(*odd);
    EXPECT_EQ(Json::encode(JsonValue(odd)), R"({"GetNote":7,"MatsLS":"x","Lines":{"GetNote":"a"}})");
}

TEST(DocNoteStamp, JoinsTitleNumberAndNote)
{
    // Title, number and note are trimmed first. A blank title drops its " : " and a blank note its
    // " :: ", while a blank number turns into the dash.
    const struct {
        const char *title;
        std::optional<QString> number;
        const char *note;
        QString expected;
    } cases[] = {
        {"Sale", QString("A-12"), "", "Sale : A-12"},
        {" Sale ", QString(" A-12 "), " thanks ", "Sale : A-12 :: thanks"},
        {"Sale", QString(""), "", "Sale : " + dash},
        {"Sale", std::nullopt, "", "Sale : " + dash},
        {"Sale", QString("   "), "", "Sale : " + dash},
        {"", std::nullopt, "", dash},
        {"  ", std::nullopt, "note", dash + " :: note"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocNote::stamp(c.title, c.number, c.note), c.expected) << c.title << "|" << c.note;
    // "Sale : 1 :: " is 12 units, so 312 in all are cut to 250.
    EXPECT_EQ(DocNote::stamp("Sale", QString("1"), repeat('x', 300)).size(), 250);
}

TEST(DocNoteNumber, ReplacesOnlyTheMarkerBeforeTheUsersNote)
{
    // The marker counts only as " : " and the dash at the end of the part before the first " :: ".
    // In the second row the user's own "see : —" therefore survives, and in the third the dash has
    // no title before it and stays. A blank number leaves the marker for a later call.
    const struct {
        QString note;
        const char *number;
        QString expected;
    } cases[] = {
        {"Sale : " + dash, "A-9", "Sale : A-9"},
        {"Sale : " + dash + " :: see : " + dash, " A-9 ", "Sale : A-9 :: see : " + dash},
        {dash + " :: x : " + dash, "A-9", dash + " :: x : " + dash},
        {"Sale : A-3", "A-9", "Sale : A-3"},
        {"Sale : " + dash, "  ", "Sale : " + dash},
        {"", "A-9", ""},
    };
    for (const auto &c : cases) {
        const JsonObjectPtr doc = JsonObject::create();
        doc->insert("GetNote", c.note);
        DocNote::withNumber(*doc, c.number);
        EXPECT_EQ(doc->value(u"GetNote").text(), c.expected) << c.note.toStdString();
    }
    const JsonObjectPtr numberless = payload(R"({"GetNote":12})");
    DocNote::withNumber(*numberless, "A-9");
    EXPECT_EQ(numberless->value(u"GetNote").integer(), 12);
}

TEST(AccGuardOffender, FindsTheAccountOnBothSides)
{
    // A positive GetAccDebt or GetAccCredit wins over GetDebt or GetCredit, which are read when
    // the first is 0 or absent. So 15 against 16 is no clash even though GetCredit is 15.
    // GetAcc181 is compared with the account of the rows under Lines. Zero and negative accounts
    // never match, and 0 means no offender.
    const struct {
        const char *payload;
        qint64 expected;
    } cases[] = {
        {R"({"GetAccDebt":0,"GetDebt":15,"GetCredit":15})", 15},
        {R"({"GetAccDebt":"15","GetAccCredit":15.0})", 15},
        {R"({"GetAccDebt":15,"GetAccCredit":16,"GetCredit":15})", 0},
        {R"({"GetAccDebt":-3,"GetAccCredit":-3})", 0},
        {R"({"GetAcc181":9,"Lines":[{"GetAccount":4},{"GetAccount":"9"}]})", 9},
        {R"({"GetAcc181":"0","Lines":[{"GetAccount":0}]})", 0},
        {R"({"GetAcc181":9,"Lines":[{"GetAccount":"9.5"},5,{"Other":9}]})", 0},
        {R"({"GetAcc181":9,"Lines":{"GetAccount":9}})", 0},
        {R"({"getaccdebt":5,"getacccredit":5})", 0}, // payload keys are exact
        {"{}", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AccGuard::offender(*payload(c.payload)), c.expected) << c.payload;
}

TEST(AccGuardMessage, NamesTheAccount)
{
    // The name is used untrimmed, hence the two spaces. Trimming only decides whether it is blank.
    EXPECT_EQ(AccGuard::accountLabel(15, QString(" Cash ")), " Cash  (#15)");
    EXPECT_EQ(AccGuard::accountLabel(15, QString("  ")), "#15");
    EXPECT_EQ(AccGuard::accountLabel(15, std::nullopt), "#15");
}

} // namespace
