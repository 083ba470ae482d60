/*
 * Pins down the report formula language, mostly through tables that pair an expression with the
 * exact text it must give. expectAll evaluates each pair against the fixture's fields, which stand
 * for the current record, and its rows, which the aggregates run over. A formula that cannot be
 * worked out yields the text "#ERR" from eval, so failures sit in the same tables as results. The
 * remaining tests cover the aggregate memo, the conversions and text helpers beneath eval, and the
 * nesting limit.
 */
#include "print/ReportFormula.h"

#include "print/AggregateMemo.h"
#include "support/FakeClock.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct FormulaCase {
    const char *expression;
    const char *result;
};

class ReportFormulaTest : public ::testing::Test {
protected:
    void expectAll(std::initializer_list<FormulaCase> cases) const
    {
        for (const auto &c : cases)
            EXPECT_EQ(ReportFormula::eval(QString::fromUtf8(c.expression), fields, rows), QString::fromUtf8(c.result))
                << c.expression;
    }

    // The results of today(), now() and day('x') depend on this fixed time. The 15 seconds show
    // that now() prints only hours and minutes.
    test_support::FakeClock clock{QDateTime(QDate(2026, 7, 14), QTime(9, 30, 15))};
    TextFields fields{{"Total", "12.5"}, {"flag", "0.0"}, {"Name", " Café "}, {"doc.Date", "2024-03-05"}};
    // The rows are uneven so that aggregates meet bad data: "x" is not a number, one Name is
    // blank, and the last row has no Name at all.
    QList<TextFields> rows{{{"Qty", "2"}, {"Name", "a"}}, {{"Qty", "x"}, {"Name", "  "}}, {{"Qty", "3"}}};
};

}

// An expression of nothing but white space, including the no-break and ideographic kinds, is empty
// and not an error. Numbers take neither an exponent nor Arabic digits, and a bare word that is
// not a known name is an error.
TEST_F(ReportFormulaTest, EmptyAndMalformed)
{
    expectAll({
        {"", ""},
        {"   ", ""},
        {" \u3000\u00a0", ""},
        {"1+", "#ERR"},
        {"1 2", "#ERR"},
        {"(1", "#ERR"},
        {")", "#ERR"},
        {"1e5", "#ERR"},
        {"١٢", "#ERR"},
        {"'abc", "#ERR"},
        {"{Total", "#ERR"},
        {"1..2", "#ERR"},
        {".", "#ERR"},
        {"@", "#ERR"},
        {"note", "#ERR"},
        {"foo(1)", "#ERR"},
        {"x", "#ERR"},
    });
    EXPECT_EQ(ReportFormula::eval(QString(), fields, rows), "");
}

// Powers group from the right, so 2^3^2 is 2^9 = 512, and they bind tighter than a leading minus,
// so -2^2 is -4. A remainder takes the sign of the dividend. A zero divisor gives 0 even when the
// left side is not a number, which is why 'abc' / 0 is 0 while 'abc' * 2 fails. Results are
// rounded to 12 decimals, which turns 0.1 + 0.2 into 0.3.
TEST_F(ReportFormulaTest, Arithmetic)
{
    expectAll({
        {"1/3", "0.333333333333"},
        {"2^3^2", "512"},
        {"-2^2", "-4"},
        {"2^-1", "0.5"},
        {"7 % 3", "1"},
        {"-7 % 3", "-1"},
        {"5/0", "0"},
        {"mod(5, 0)", "0"},
        {"mod(-7, 3)", "-1"},
        {"'abc' / 0", "0"},
        {"'abc' * 2", "#ERR"},
        {"'abc' - 1", "#ERR"},
        {"1 - 'abc'", "#ERR"},
        {"2 + 3 * 4", "14"},
        {"(2 + 3) * 4", "20"},
        {"10 - 2 - 3", "5"},
        {"--3", "3"},
        {"+'x'", "x"},
        {"-'x'", "#ERR"},
        {".5 + 5.", "5.5"},
        {"0.1 + 0.2", "0.3"},
        {"1/0.0", "0"},
        {"sqrt(-1)", "NaN"},
        {"pow(0, 0)", "1"},
        {"pow(2, 10)", "1024"},
    });
}

TEST_F(ReportFormulaTest, TextsAndJoining)
{
    expectAll({
        {"'a' + 1", "a1"},
        {"'2' + '3'", "5"},
        {"'2' & '3'", "23"},
        {"1 & 2 + 3", "15"},
        {"true + 1", "2"},
        {"2.50 & ''", "2.5"},
        {"'' + 5", "5"},
        {"\"dq\" & 'sq'", "dqsq"},
        {"'it''s'", "#ERR"},
    });
}

// Texts that both read as numbers are compared as numbers, so '10' < '9' is False. Other texts
// compare by UTF-16 unit: U+FFFF ranks above the emoji, whose first unit is a surrogate, though
// its code point is higher. As a condition the text "0.0" is true, which makes !{flag} False,
// while an empty text or "false" is not.
TEST_F(ReportFormulaTest, ComparisonsAndLogic)
{
    expectAll({
        {"1 < 2", "True"},
        {"'abc' < 'abd'", "True"},
        {"'10' < '9'", "False"},
        {"'b' > 'B'", "True"},
        {"'\uffff' > '😀'", "True"},
        {"{missing} = 0", "True"},
        {"1 < 2 < 3", "#ERR"},
        {"2 >= 2", "True"},
        {"2 <= 1", "False"},
        {"1 <> 2", "True"},
        {"1 != 1", "False"},
        {"1 == 1.0", "True"},
        {"'a' = 'A'", "False"},
        {"sqrt(-1) = sqrt(-1)", "False"},
        {"sqrt(-1) <> 1", "True"},
        {"not 0", "True"},
        {"!{flag}", "False"},
        {"1 and 0", "False"},
        {"2 or 0", "True"},
        {"NOT false AND TRUE", "True"},
        {"not not 1", "True"},
        {"1 && 1 || 0", "True"},
        {"0 || ''", "False"},
        {"'no' and 'false'", "False"},
        {"'0.0' and 1", "True"},
        {"1 or", "#ERR"},
        {"!= 1", "#ERR"},
        {"2", "2"},
    });
}

// Field names in braces are trimmed and matched without regard to case, and an unknown field gives
// an empty text. A number pattern leaves a value that is not a number unchanged, but an unknown
// pattern is an error.
TEST_F(ReportFormulaTest, FieldReferences)
{
    expectAll({
        {"{Total}*2", "25"},
        {"{ total }", "12.5"},
        {"{TOTAL} + 1", "13.5"},
        {"{nothing}", ""},
        {"format({Total}, 'N2')", "12.50"},
        {"format('2024-03-05', 'dd/MM/yyyy')", "05/03/2024"},
        {"format({doc.Date}, 'MMM yyyy')", "Mar 2024"},
        {"format('abc', 'N2')", "abc"},
        {"format(1234.5)", "1234.5"},
        {"format(true, 'N2')", "True"},
        {"format(' ', 'N2')", " "},
        {"format(1, 'X')", "#ERR"},
        {"trim({Name})", "Café"},
        {"upper({Name})", " CAFÉ "},
    });
}

// An aggregate accepts only a bare field reference and matches its name by exact case, so {qty}
// finds nothing. The "x" counts as 0, giving a sum of 5, an average of 5 / 3 and a minimum of 0.
// Counting a field skips blank or absent values, whereas last takes the last row even when the
// field is absent there. With several arguments, max and min compare those values instead, reading
// {Total} from the fields.
TEST_F(ReportFormulaTest, Aggregates)
{
    expectAll({
        {"sum({Qty})", "5"},
        {"avg({Qty})", "1.666666666667"},
        {"count({Qty})", "3"},
        {"count({Name})", "1"},
        {"count()", "3"},
        {"cnt( )", "3"},
        {"max({Qty})", "3"},
        {"min({Qty})", "0"},
        {"first({Qty})", "2"},
        {"last({Qty})", "3"},
        {"last({Name})", ""},
        {"sum({qty})", "0"},
        {"sum()", "0"},
        {"first()", ""},
        {"sum({Qty}+1)", "#ERR"},
        {"sum(1)", "#ERR"},
        {"sum({Qty}) * 2", "10"},
        {"max(1, 5, 3)", "5"},
        {"min()", "0"},
        {"max({Total}, 20)", "20"},
        {"min({Total}, 20, 3)", "3"},
        {"max(1, 'x')", "#ERR"},
        {"max('x', 1)", "#ERR"},
        {"max({Total} 1)", "#ERR"},
        {"max({Total},)", "#ERR"},
    });
    // With no rows the numeric aggregates give 0 and first gives an empty text; none of them
    // fails.
    const QList<TextFields> none;
    EXPECT_EQ(ReportFormula::eval("sum({Qty})", fields, none), "0");
    EXPECT_EQ(ReportFormula::eval("first({Qty})", fields, none), "");
    EXPECT_EQ(ReportFormula::eval("count()", fields, none), "0");
    EXPECT_EQ(ReportFormula::eval("max({Qty})", fields, none), "0");
}

TEST_F(ReportFormulaTest, AMemoWorksEachAggregateOutOnceAndChangesNoResult)
{
    const char *const formulas[] = {"sum({Qty})", "avg({Qty})", "count({Qty})", "count({Name})", "count()", "cnt()",
                                    "max({Qty})", "min({Qty})", "first({Qty})", "last({Name})", "sum({qty})",
                                    "sum({Qty}) * 2", "{Total} * 100 / sum({Qty})", "max({Total}, 20)",
                                    "iif(count() > 2, first({Name}) & last({Qty}), 0)", "sum({Qty}+1)"};
    AggregateMemo memo;
    // The first pass fills the memo and the second runs against a filled one; both must agree with
    // an evaluation that has no memo.
    for (int pass = 0; pass < 2; ++pass)
        for (const char *formula : formulas)
            EXPECT_EQ(ReportFormula::eval(formula, fields, rows, &memo), ReportFormula::eval(formula, fields, rows))
                << formula << " pass " << pass;
    const qsizetype afterAll = memo.computed();
    ReportFormula::eval("sum({Qty}) + avg({Qty}) + count() + first({Qty})", fields, rows, &memo);
    EXPECT_EQ(memo.computed(), afterAll) << "every aggregate was already known";

    // Keyed by the aggregate, not the formula: the rest of a formula still follows its place.
    AggregateMemo perRow;
    QStringList shares;
    // The divisor stays 5 while {Qty} follows the row: 2 * 100 / 5 is 40, "x" cannot be
    // multiplied, and 3 * 100 / 5 is 60. The failing row must not spoil the stored sum for the
    // next one.
    for (const TextFields &row : rows)
        shares << ReportFormula::eval("{Qty} * 100 / sum({Qty})", row, rows, &perRow);
    EXPECT_EQ(shares, QStringList({"40", "#ERR", "60"}));
    EXPECT_EQ(perRow.computed(), 1);

    // Another row set is another aggregate.
    const QList<TextFields> others{{{"Qty", "10"}}};
    // The same memo must give 10 for the other rows and still 5 for the first ones; a memo keyed
    // by the aggregate's text alone would return a stale sum.
    EXPECT_EQ(ReportFormula::eval("sum({Qty})", fields, others, &perRow), "10");
    EXPECT_EQ(ReportFormula::eval("sum({Qty})", fields, rows, &perRow), "5");
}

// Arguments are worked out before the choice, so iif fails on a bad branch it would not take.
// Halves round away from zero, and 2.675 * 100 is 267.5 in a double while 1.005 * 100 falls just
// below 100.5, hence 2.68 but 1. int rounds down, so -2.5 gives -3. mid counts from 0, and left,
// right and mid stop at the end of the text. An unreadable date falls back to the clock, making
// day('x') 14.
TEST_F(ReportFormulaTest, Functions)
{
    expectAll({
        {"iif(1 > 2, 'a', 'b')", "b"},
        {"IF(1 < 2, 'a', 'b', 'c')", "a"},
        {"iif(true, 'a')", "#ERR"},
        {"iif(true, 1, 1/'x')", "#ERR"},
        {"round(2.5)", "3"},
        {"round(-2.5)", "-3"},
        {"round(1.005, 2)", "1"},
        {"round(2.675, 2)", "2.68"},
        {"round(1, 16)", "#ERR"},
        {"round(1, -1)", "#ERR"},
        {"int(-2.5)", "-3"},
        {"floor(2.7)", "2"},
        {"ceil(2.1)", "3"},
        {"ceiling(-2.1)", "-2"},
        {"abs(-0)", "0"},
        {"abs(-3.5)", "3.5"},
        {"pi", "3.14159265359"},
        {"PI()", "#ERR"},
        {"left('abcdef', 2)", "ab"},
        {"left('abcdef', 0)", ""},
        {"left('abc', 10)", "abc"},
        {"right('abcdef', 10)", "abcdef"},
        {"right('abcdef', 2)", "ef"},
        {"mid('abcdef', 0, 2)", "ab"},
        {"mid('abcdef', 3)", "cdef"},
        {"mid('abcdef', 7)", ""},
        {"mid('abcdef', 2, 0)", ""},
        {"mid('abcdef', 5, 10)", "ef"},
        {"len(12.50)", "4"},
        {"length('')", "0"},
        {"replace('aXbX', 'X', '-')", "a-b-"},
        {"replace('a', '', 'b')", "#ERR"},
        {"contains('Straße', 'STRASSE')", "False"},
        {"contains('abc', 'B')", "True"},
        {"upper('i')", "I"},
        {"UCase('straße')", "STRAßE"},
        {"lower('ÀB')", "àb"},
        {"lower('\u0130')", "\u0130"},
        {"val('x')", "0"},
        {"val(' 7 ')", "7"},
        {"str(1/4)", "0.25"},
        {"year('2024-03-05')", "2024"},
        {"month('2024-03-05')", "3"},
        {"day('x')", "14"},
        {"year()", "#ERR"},
        {"today()", "2026-07-14"},
        {"today(1, 2)", "2026-07-14"},
        {"now()", "2026-07-14 09:30"},
        {"sqrt()", "#ERR"},
        {"left('abc')", "#ERR"},
    });
}

TEST(ReportFormulaConversions, ValuesBetweenKinds)
{
    using V = ReportFormula::Value;
    // Spaces around the number and the thousands comma are accepted, and empty text or no value
    // reads as 0.
    EXPECT_EQ(ReportFormula::tryNum(V{QString(" 1,234.5 ")}), 1234.5);
    EXPECT_EQ(ReportFormula::tryNum(V{QString()}), 0.0);
    EXPECT_EQ(ReportFormula::tryNum(V{}), 0.0);
    EXPECT_EQ(ReportFormula::tryNum(V{true}), 1.0);
    // The same text shows the two ways to fail: tryNum returns no value, while toNum throws.
    EXPECT_FALSE(ReportFormula::tryNum(V{QString("abc")}).has_value());
    EXPECT_THROW(ReportFormula::toNum(V{QString("abc")}), std::exception);
    EXPECT_EQ(ReportFormula::toText(V{}), "");
    EXPECT_EQ(ReportFormula::toText(V{1e20}), "100000000000000000000");
    EXPECT_EQ(ReportFormula::toText(V{false}), "False");
    // NaN counts as true, as does any text other than the few false ones, so even "no" is true.
    EXPECT_TRUE(ReportFormula::toBool(V{std::nan("")}));
    EXPECT_FALSE(ReportFormula::toBool(V{QString(" FALSE ")}));
    EXPECT_TRUE(ReportFormula::toBool(V{QString("no")}));
    EXPECT_FALSE(ReportFormula::toBool(V{}));
}

TEST(ReportFormulaText, TrimAndInvariantCase)
{
    EXPECT_EQ(report_formula::netTrim(QString::fromUtf8("\u2000\u00a0a b\u3000\u0085")), "a b");
    // The zero-width space is not white space for this trim, so it must survive.
    EXPECT_EQ(report_formula::netTrim(QString::fromUtf8("\u200ba")), QString::fromUtf8("\u200ba"));
    EXPECT_EQ(report_formula::netUpperInvariant(QString::fromUtf8("iıßǆ\u0130")), QString::fromUtf8("IIßǄ\u0130"));
}

// Nesting a design could never need must end in "#ERR", not in a stack overflow.
TEST(ReportFormulaLimits, DeepNestingFailsCleanly)
{
    const TextFields none;
    const QList<TextFields> noRows;
    // Twenty levels must still work, so the limit cannot be set so low that ordinary brackets
    // fail. The cases after it each drive a different nesting construct to 100000 levels:
    // brackets, leading minus, not, and the right-grouping power.
    EXPECT_EQ(ReportFormula::eval(QString(20, '(') + "1" + QString(20, ')'), none, noRows), "1");
    EXPECT_EQ(ReportFormula::eval(QString(100000, '(') + "1" + QString(100000, ')'), none, noRows), "#ERR");
    EXPECT_EQ(ReportFormula::eval(QString(100000, '-') + "1", none, noRows), "#ERR");
    EXPECT_EQ(ReportFormula::eval(QString("not ").repeated(100000) + "1", none, noRows), "#ERR");
    EXPECT_EQ(ReportFormula::eval(QString("2^").repeated(100000) + "1", none, noRows), "#ERR");
}
