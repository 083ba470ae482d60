/*
 * Checks a view over JSON objects that finds keys in any case and converts values leniently to
 * integers, reals, text and booleans. The conversion tests read one shared set of sample values
 * through each reader, with a default that shows whether the fallback was used. The others write
 * through views and encode the result, since copies and child views are meant to work on the same
 * underlying object. Asking for a child object may itself change that object, while the readers
 * ending in N report what is missing without changing anything.
 */
#include "net/Js.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Parsed anew on each call, so no test can see another's changes. "edge" is 2^63, the first value
// too large for a qint64, and "low" is -2^63, the smallest that still fits.
Js fixture()
{
    return Js::parse(R"({
        "int": 5, "real": 5.0, "real79": 7.9, "neg": -7.9, "zero": 0.0, "two": 2,
        "padded": " 7 ", "t129": "12.9", "tneg": "-3.5", "letters": "abc", "hex": "0x1F", "neghex": "-0x10",
        "plus": "+42", "exp": "1e3", "empty": "", "bigtext": "9223372036854775808",
        "huge": 1e300, "edge": 9223372036854775808.0, "low": -9223372036854775808.0,
        "nan": "NaN", "inf": "Infinity", "yes": true, "no": false, "nul": null,
        "obj": {"x": 1, "y": [1, 2.5]}, "arr": [1, "a"],
        "TRUE": "TRUE", "spaced": " true", "one": "1", "onePoint": "1.0", "text": "  keep  "
    })");
}

TEST(JsReaders, IntegerConversions)
{
    const Js js = fixture();
    const struct {
        const char *key;
        qint64 expected;
    } cases[] = {
        {"int", 5}, {"real", 5}, {"real79", 7}, {"neg", -7}, {"two", 2}, {"padded", 7}, {"t129", 12},
        {"tneg", -3}, {"letters", -1}, {"hex", 31}, {"neghex", -16}, {"plus", 42}, {"exp", 1000},
        {"empty", -1}, {"yes", 1}, {"no", 0}, {"nul", -1}, {"missing", -1}, {"obj", -1}, {"arr", -1},
        // Out of the 64-bit range, or not finite: the default, never a wrapped value.
        {"bigtext", -1}, {"huge", -1}, {"edge", -1}, {"nan", -1}, {"inf", -1},
        {"low", std::numeric_limits<qint64>::min()},
    };
    // The default is -1 so that a fallback cannot be mistaken for a converted 0, such as the one
    // "no" gives. Fractions are cut towards zero: 7.9 gives 7 and -7.9 gives -7, in numbers and in
    // numeric text alike.
    for (const auto &c : cases)
        EXPECT_EQ(js.i(c.key, -1), c.expected) << c.key;
    EXPECT_EQ(js.i("missing"), 0);
}

TEST(JsReaders, RealConversions)
{
    const Js js = fixture();
    const struct {
        const char *key;
        double expected;
    } cases[] = {
        {"int", 5.0}, {"real79", 7.9}, {"padded", 7.0}, {"tneg", -3.5}, {"exp", 1000.0}, {"plus", 42.0},
        {"letters", -1.0}, {"empty", -1.0}, {"yes", -1.0}, {"no", -1.0}, {"nul", -1.0}, {"obj", -1.0},
        {"arr", -1.0}, {"hex", -1.0},
    };
    // Stricter than the integer reader: booleans and hexadecimal text fall back to the default
    // here, although i() reads them as 1, 0 and 31.
    for (const auto &c : cases)
        EXPECT_EQ(js.d(c.key, -1.0), c.expected) << c.key;
    EXPECT_EQ(js.d("yes"), 0.0);
}

TEST(JsReaders, TextConversions)
{
    const Js js = fixture();
    const struct {
        const char *key;
        const char *expected;
    } cases[] = {
        {"int", "5"}, {"real", "5.0"}, {"real79", "7.9"}, {"zero", "0.0"}, {"huge", "1e+300"},
        {"yes", "true"}, {"no", "false"}, {"text", "  keep  "}, {"obj", R"({"x":1,"y":[1,2.5]})"},
        {"arr", R"([1,"a"])"}, {"nul", "dflt"}, {"missing", "dflt"},
    };
    // A real keeps its fraction mark, so 5.0 reads "5.0" where the integer reads "5". Objects and
    // lists come out as compact JSON, and text is not trimmed.
    for (const auto &c : cases)
        EXPECT_EQ(js.s(c.key, "dflt"), QString::fromUtf8(c.expected)) << c.key;
    EXPECT_EQ(js.s("missing"), QString());
    EXPECT_EQ(js.sn("nul"), std::nullopt);
    EXPECT_EQ(js.sn("missing"), std::nullopt);
    EXPECT_EQ(js.sn("real"), QString("5.0"));
    // Empty text is a value. Only null and missing keys give nullopt, which s() could not tell
    // apart from its default.
    EXPECT_EQ(js.sn("empty"), QString(""));
}

TEST(JsReaders, BoolConversions)
{
    const Js js = fixture();
    const struct {
        const char *key;
        bool expected;
    } cases[] = {
        {"yes", true}, {"no", false}, {"TRUE", true}, {"spaced", false}, {"one", true}, {"onePoint", false},
        {"two", true}, {"zero", false}, {"real79", true}, {"nul", false}, {"missing", false},
        {"obj", false}, {"arr", false}, {"letters", false},
    };
    // Numbers are true when they are not zero. Text counts only as "true" in any case or as "1",
    // and without trimming, so " true" and "1.0" are both false.
    for (const auto &c : cases)
        EXPECT_EQ(js.b(c.key), c.expected) << c.key;
}

TEST(JsLookup, IgnoresCaseAndPrefersTheExactSpelling)
{
    for (const char *text : {R"({"ok":true})", R"({"Ok":true})", R"({"OK":true})", R"({"oK":"true"})"})
        EXPECT_TRUE(Js::parse(text).ok()) << text;
    // The exact spelling decides even when its value is false; the "OK" beside it is not
    // consulted.
    EXPECT_FALSE(Js::parse(R"({"ok":false,"OK":true})").ok());
    EXPECT_TRUE(Js::parse(R"({"OK":true})").b("Ok"));

    const Js js = Js::parse(R"({"Name":"a","name":"b"})");
    EXPECT_EQ(js.s("Name"), "a");
    EXPECT_EQ(js.s("name"), "b");
    // Neither key is spelled this way, so the later of the two answers.
    EXPECT_EQ(js.s("NAME"), "b");
    EXPECT_TRUE(js["nAmE"].isText());
    EXPECT_TRUE(js["absent"].isNull());
}

TEST(JsLookup, FindsKeysThatOtherCodeAddedToTheMap)
{
    const Js js = Js::parse(R"({"A":1})");
    EXPECT_EQ(js.i("a"), 1); // builds the index
    // Written straight to the map, behind the view's back. The index built by the read above does
    // not know this key, yet the next lookup has to find it.
    js.map()->insert("LateKey", 9);
    EXPECT_EQ(js.i("latekey"), 9);
    // A second view over the same map has an index of its own.
    const Js other(js.map());
    EXPECT_EQ(other.i("LATEKEY"), 9);
}

TEST(JsChildren, ChildViewsShareTheParentsObject)
{
    const Js parent = Js::parse(R"({"Cust":{"Name":"a"},"Rows":[{"Q":1},{"Q":2}]})");
    // o() returns a view of the child node itself, so the write shows in the parent without being
    // stored back. It is allowed on a const Js because const covers the view and not the object
    // behind it.
    parent.o("cust").set("name", "b");
    parent.o("cust").set("Phone", "05");
    parent.list("rows")[1].set("Q", 3);
    EXPECT_EQ(parent.encode(), R"({"Cust":{"Name":"b","Phone":"05"},"Rows":[{"Q":1},{"Q":3}]})");
    const Js copy = parent;
    copy.set("New", true);
    EXPECT_TRUE(parent.b("new"));
}

TEST(JsChildren, MissingChildIsStoredSoLaterWritesLand)
{
    const Js js;
    // The empty child is put into the parent by the read itself. Without that, the later write to
    // `year` would go to an object that nobody encodes.
    const Js year = js.o("Year");
    EXPECT_EQ(year.map()->size(), 0);
    EXPECT_EQ(js.encode(), R"({"Year":{}})");
    year.set("From", "2024-01-01");
    EXPECT_EQ(js.encode(), R"({"Year":{"From":"2024-01-01"}})");

    const Js plain;
    EXPECT_EQ(plain.oN("Year"), std::nullopt);
    EXPECT_EQ(plain.encode(), "{}");

    const Js scalar = Js::parse(R"({"Year":5})");
    EXPECT_EQ(scalar.oN("year"), std::nullopt);
    // A value that is not an object is replaced by a new one, so the 5 is lost, but the key keeps
    // its spelling "Year". oN() above left it alone.
    scalar.o("year").set("x", 1);
    EXPECT_EQ(scalar.encode(), R"({"Year":{"x":1}})");
}

TEST(JsChildren, ListsKeepOnlyObjectsAndRefuseNonLists)
{
    EXPECT_TRUE(Js::parse("{}").list("Rows").isEmpty());
    EXPECT_TRUE(Js::parse(R"({"Rows":null})").list("Rows").isEmpty());
    // Only {"a":1} is left: numbers, text and nested lists inside the array are passed over
    // silently, whereas a value that is no list at all throws below.
    EXPECT_EQ(Js::parse(R"({"Rows":[1,{"a":1},"x",[]]})").list("rows").size(), 1);
    for (const char *text : {R"({"Rows":"x"})", R"({"Rows":3})", R"({"Rows":{}})", R"({"Rows":true})"}) {
        const Js js = Js::parse(text);
        EXPECT_THROW(js.list("Rows"), TypeError) << text;
        EXPECT_EQ(js.listN("Rows"), std::nullopt) << text;
    }
    // listN() gives nullopt for a missing key, where list() gives an empty list; an empty array
    // still counts as present.
    EXPECT_EQ(Js::parse("{}").listN("Rows"), std::nullopt);
    EXPECT_EQ(Js::parse(R"({"Rows":[]})").listN("Rows")->size(), 0);
}

TEST(JsSet, KeepsTheExistingSpelling)
{
    const Js js = Js::parse(R"({"GetNote":"a"})");
    js.set("getnote", "b");
    // Setting a null value stores the key with null; it does not remove it.
    js.set("Extra", JsonValue());
    EXPECT_EQ(js.encode(), R"({"GetNote":"b","Extra":null})");
    // Once the index exists, a new key is findable in any case at once.
    EXPECT_EQ(js.s("GETNOTE"), "b");
    js.set("Added", 1);
    EXPECT_EQ(js.i("ADDED"), 1);
}

TEST(JsOf, WrapsObjectsAndGivesEmptyViewsForTheRest)
{
    const JsonValue object = Json::parse(R"({"a":1})");
    // The view made here is gone at once, but it wrote to the node that `object` holds, so the
    // change stays.
    Js::of(object).set("b", 2);
    EXPECT_EQ(Json::encode(object), R"({"a":1,"b":2})");
    // Valid JSON that is not an object gives an empty view; only malformed text throws.
    for (const char *text : {"[1,2]", "3", "null", "\"x\""})
        EXPECT_EQ(Js::parse(text).encode(), "{}") << text;
    EXPECT_THROW(Js::parse("{oops"), JsonFormatError);
    EXPECT_EQ(Js::parse(R"({"a":[1]})").toString(), QStringLiteral(R"({"a":[1]})"));
}

} // namespace
