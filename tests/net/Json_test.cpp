/*
 * Checks a JSON reader and writer together with the shared nodes they work on. Most tests parse a
 * text and look at the nodes, or encode it again and compare bytes, so key order and the
 * difference between 5 and 5.0 have to survive the whole trip. Number handling is held to exact
 * rounding, in chosen edge cases as well as in random ones compared with the C library. The tests
 * at the end build and change nodes directly, because holders share them and objects must stay
 * searchable as they grow.
 */
#include "net/Json.h"

#include <gtest/gtest.h>

#include <bit>
#include <locale.h>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

// The length is taken from the terminating NUL, so a text with a NUL inside has to go to
// Json::parse with an explicit length.
JsonValue parse(const char *text)
{
    return Json::parse(QByteArrayView(text));
}

QByteArray roundTrip(const char *text)
{
    return Json::encode(parse(text));
}

TEST(JsonParse, KeepsIntegersApartFromReals)
{
    // A point or an exponent makes a number real even when its value is whole, so 5.0 and 5e0 are
    // reals and only a bare 5 is an integer. "e" and "f" are the two ends of the qint64 range.
    const JsonValue v = parse(R"({"a":5,"b":5.0,"c":5e0,"d":-12,"e":9223372036854775807,
        "f":-9223372036854775808,"g":18446744073709551615,"h":0.1})");
    const JsonObject &o = *v.object();
    EXPECT_TRUE(o.value(u"a").isInt());
    EXPECT_EQ(o.value(u"a").integer(), 5);
    EXPECT_TRUE(o.value(u"b").isReal());
    EXPECT_TRUE(o.value(u"c").isReal());
    EXPECT_EQ(o.value(u"d").integer(), -12);
    EXPECT_EQ(o.value(u"e").integer(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(o.value(u"f").integer(), std::numeric_limits<qint64>::min());
    // Past the 64-bit range a whole number can only be a real.
    EXPECT_TRUE(o.value(u"g").isReal());
    EXPECT_DOUBLE_EQ(o.value(u"g").real(), 18446744073709551615.0);
    EXPECT_EQ(o.value(u"h").real(), 0.1);
    // Equality respects the kind as well as the value, so 5 and 5.0 differ.
    EXPECT_FALSE(o.value(u"a") == o.value(u"b"));
}

TEST(JsonParse, ReadsEveryNumberAsItsCorrectlyRoundedValue)
{
    // Long fractions and values near the ends of the range, which the reader's own
    // conversion gets wrong (and wrong differently at each optimisation level).
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"0.184467440737095516157", 0.1844674407370955},
        {"-0.0184467440737095516155", -0.01844674407370955},
        {"18446744073709551616.5", 18446744073709551616.0},
        {"0.1", 0.1},
        {"123456789.123456789123456789", 123456789.12345679},
        {"2e308", std::numeric_limits<double>::infinity()}, // refused below
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"3e-324", 4.9406564584124654e-324},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"-0.0", -0.0},
        {"9007199254740993.0", 9007199254740992.0},
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        {"1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
    };
    // Several rows sit on or beside a rounding border. 9007199254740993 lies half way between two
    // doubles and goes to the even one, ending in 992. The fraction ending in ...3125 is half way
    // above 1.0 and stays 1.0, while ...3126 is just past it and moves up. 3e-324 is over half the
    // smallest double and becomes that double, whereas 1e-400 drops to zero.
    for (const Case &c : cases) {
        if (std::isinf(c.value))
            continue;
        const JsonValue v = parse(c.text);
        ASSERT_TRUE(v.isReal()) << c.text;
        EXPECT_EQ(v.real(), c.value) << c.text;
        // 0.0 and -0.0 compare equal, so the sign of a zero needs a check of its own.
        EXPECT_EQ(std::signbit(v.real()), std::signbit(c.value)) << c.text;
    }
    // Beyond the largest real a number is refused, as the reader refuses 1e309.
    for (const char *tooBig : {"2e308", "[1.8e308]", "{\"a\":-2e308}", "1e309", "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792"})
        EXPECT_THROW(parse(tooBig), JsonFormatError) << tooBig;
    // Whole numbers stay integers, and become reals only past the 64-bit range.
    EXPECT_TRUE(parse("-0").isInt());
    // One below the smallest qint64; as a real it rounds to -2^63.
    EXPECT_EQ(parse("-9223372036854775809").real(), -9223372036854775808.0);
}

TEST(JsonParse, RealsMatchTheCReaderOverRandomDecimalTexts)
{
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    const auto digits = [&](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += char('0' + random() % 10);
        return out;
    };
    // strtod follows the current locale, in which the decimal point may be a comma. The C locale
    // is passed explicitly so that the expected values do not depend on the environment.
    const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        text += random() % 3 ? std::to_string(random() % 1000) : "0";
        // Always at least one digit after the point, so each text is valid JSON and has to be read
        // as a real. Up to 30 digits is more than a double can hold, which puts the rounding to
        // work.
        text += "." + digits(1 + int(random() % 30));
        // Exponents run from -330 to 289, which reaches the subnormal numbers and values that
        // round to zero.
        if (random() % 2)
            text += "e" + std::to_string(int(random() % 620) - 330);
        const double expected = strtod_l(text.c_str(), nullptr, plain);
        if (std::isinf(expected))
            continue;
        const JsonValue v = Json::parse(QByteArrayView(text.data(), qsizetype(text.size())));
        ASSERT_TRUE(v.isReal()) << text;
        // Comparing bits also tells -0.0 from 0.0, which == would let pass.
        ASSERT_EQ(std::bit_cast<quint64>(v.real()), std::bit_cast<quint64>(expected)) << text;
    }
    freelocale(plain);
}

TEST(JsonParse, ReadsTextEscapesAndUnicode)
{
    const JsonValue v = parse(R"(["a\"b\\c\/d\n\t", "\u0645\u062d\u0645\u062f", "\ud83d\ude00", "حبة", ""])");
    const JsonList &l = *v.list();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0].text(), QStringLiteral("a\"b\\c/d\n\t"));
    EXPECT_EQ(l[1].text(), QStringLiteral("محمد"));
    // The two escapes are a surrogate pair, so they give one character and not two replacements.
    EXPECT_EQ(l[2].text(), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(l[3].text(), QStringLiteral("حبة"));
    // Empty text is still text and not null.
    EXPECT_TRUE(l[4].isText());
    EXPECT_TRUE(l[4].text().isEmpty());
}

TEST(JsonParse, TopLevelScalarsAndLists)
{
    EXPECT_EQ(parse("  7 ").integer(), 7);
    EXPECT_TRUE(parse("null").isNull());
    EXPECT_TRUE(parse("true").boolean());
    EXPECT_EQ(parse("\"x\"").text(), "x");
    EXPECT_EQ(parse("[1,[2,{}]]").list()->size(), 2u);
}

TEST(JsonParse, RejectsMalformedText)
{
    const char *const bad[] = {"", "   ", "{", "}", "{\"a\":}", "{\"a\" 1}", "[1,]", "[1 2]", "nul", "tru",
                               "{}x", "{} {}", "NaN", "Infinity", "01", "1.", ".5", "+1", "'a'",
                               "{a:1}", "\"unterminated", "\"bad \\q escape\"", "[\"\\u12\"]"};
    // These include forms that looser readers accept, such as a comma at the end, single quotes,
    // bare keys, a leading zero or plus, and a second value after the first.
    for (const char *text : bad)
        EXPECT_THROW(parse(text), JsonFormatError) << text;
}

TEST(JsonParse, RejectsAnEmbeddedNulInsteadOfStoppingThere)
{
    // The 13 bytes are 7 for the first object, 1 for the NUL and 5 for the broken rest. Without
    // the length the array would end at the NUL and hold a valid text.
    const QByteArray text("{\"a\":1}\0{\"b\":", 13);
    EXPECT_THROW(Json::parse(text), JsonFormatError);
}

TEST(JsonParse, RefusesHostileNestingWithoutCrashing)
{
    // Nesting without a bound could run a recursive reader out of stack, so the depth has to be
    // limited with an ordinary error. The 400 levels below must still be accepted.
    EXPECT_THROW(Json::parse(QByteArray(100000, '[')), JsonFormatError);
    const QByteArray fine = QByteArray(400, '[') + QByteArray(400, ']');
    EXPECT_NO_THROW(Json::parse(fine));
}

TEST(JsonParse, ReportsWhereTheTextWentWrong)
{
    try {
        parse("{\"a\":1,}");
        FAIL();
    } catch (const JsonFormatError &e) {
        // Offsets count from 0, and the text has its comma at 6; the brace at 7 is the first byte
        // that cannot follow.
        EXPECT_EQ(e.offset(), 7);
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(u"offset 7"), -1);
    }
}

TEST(JsonEncode, KeepsKeyOrderThroughDecodeAndEncode)
{
    const char *cases[] = {
        R"({"z":1,"a":2,"M":3,"b":{"y":[],"x":{}}})",
        R"({"GetNote":"n","GetCSAID":12,"MatsLS":[{"Qty":1.5,"Id":"7"},{"Qty":2.0}]})",
        R"([null,true,false,-0.0,1e+21,1.5e-7,0.000001,"x"])",
    };
    // The cases are already in the form the writer produces, without spaces and with reals such as
    // 2.0 and 1e+21 in its own spelling, so the bytes must come back unchanged.
    for (const char *text : cases)
        EXPECT_EQ(roundTrip(text), QByteArray(text));
}

TEST(JsonEncode, RepeatedKeysKeepTheFirstPlaceAndTheLastValue)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        // Later items are read against the keys of the one before them.
        {R"([{"a":1,"b":2},{"a":1,"a":3},{"a":1,"b":2}])", R"([{"a":1,"b":2},{"a":3},{"a":1,"b":2}])"},
        {R"([{"a":1,"a":2},{"a":3,"a":4}])", R"([{"a":2},{"a":4}])"},
        {R"([{"b":1,"a":2},{"a":3,"b":4,"a":5}])", R"([{"b":1,"a":2},{"a":5,"b":4}])"},
        {R"([{"a":1,"b":2,"c":3},{"a":4,"a":5,"c":6}])", R"([{"a":1,"b":2,"c":3},{"a":5,"c":6}])"},
        {R"({"a":{"a":{"a":1},"b":2},"b":3,"a":4})", R"({"a":4,"b":3})"},
        {R"({"":1,"":2})", R"({"":2})"},
        // A key after a repeated one does not make the next item's repeat look new.
        {R"([{"a":1,"b":2,"a":3,"c":4},{"a":5,"b":6,"a":7,"c":8}])", R"([{"a":3,"b":2,"c":4},{"a":7,"b":6,"c":8}])"},
        // Bytes that are not UTF-8 read as U+FFFD: two such keys can be one.
        {"{\"a\xff\":1,\"b\":2,\"a\xfe\":3}", "{\"a\xef\xbf\xbd\":3,\"b\":2}"},
    };
    // In the first case "a" is seen with 1, then "b", then "a" again with 3: the 3 replaces the 1
    // where it stands, giving a before b. The replaced value goes as a whole, so an object
    // repeated as 4 leaves nothing of its members behind.
    for (const auto &c : cases)
        EXPECT_EQ(roundTrip(c.text), QByteArray(c.expected)) << c.text;
}

TEST(JsonEncode, RepeatedKeysInWideObjects)
{
    for (int width : {30, 100}) {
        // The item before the wide one has just the key "x", so its keys are no help in reading
        // k0, k1 and so on.
        QByteArray wide = "[{\"x\":0},{";
        for (int k = 0; k < width; ++k)
            wide += "\"k" + QByteArray::number(k) + "\":" + QByteArray::number(k) + ",";
        wide += "\"k3\":\"again\"}]";
        const JsonObjectPtr object = Json::parse(wide).list()->at(1).object();
        EXPECT_EQ(object->size(), width) << width;
        // The repeat came last in the text, yet the key stays at index 3 and the size stays at
        // `width`.
        EXPECT_EQ(object->at(3).first, "k3");
        EXPECT_EQ(object->at(3).second.text(), "again");
        EXPECT_EQ(object->at(width - 1).second.integer(), width - 1);
    }
}

TEST(JsonParse, KeysOfAnyLengthAndManyDistinctKeys)
{
    const QByteArray longKey(200, 'K');
    // The second item repeats the 200-character key both from the item before it and within
    // itself; its last value, 3, has to win.
    const JsonValue v = Json::parse("[{\"" + longKey + "\":1},{\"" + longKey + "\":2,\"" + longKey + "\":3}]");
    EXPECT_EQ(v.list()->at(1).object()->size(), 1);
    EXPECT_EQ(v.list()->at(1).object()->value(QString::fromLatin1(longKey)).integer(), 3);
    // Keys built from data (ids, dates) keep coming; each reads back as written.
    QByteArray many = "{";
    for (int k = 0; k < 10000; ++k)
        many += (k ? ",\"" : "\"") + QByteArray::number(k * 7919) + "\":" + QByteArray::number(k);
    many += "}";
    const JsonObjectPtr object = Json::parse(many).object();
    ASSERT_EQ(object->size(), 10000);
    EXPECT_EQ(object->value(QString::number(9999 * 7919)).integer(), 9999);
    // Encoding back to the same bytes shows that all 10000 keys kept their order as well as their
    // values.
    EXPECT_EQ(Json::encode(JsonValue(object)), many);
}

TEST(JsonEncode, EscapesWhatJsonMustAndWritesTheRestAsUtf8)
{
    QString text = QStringLiteral("q\"b\\n\n\r\t\b\f");
    text += QChar(0x01);
    text += QChar(0x1F);
    text += QStringLiteral("/محمد");
    text += QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(Json::encode(text),
              QByteArray("\"q\\\"b\\\\n\\n\\r\\t\\b\\f\\u0001\\u001f/محمد\xF0\x9F\x98\x80\""));
    // A lone surrogate has no UTF-8 form; it goes out escaped.
    EXPECT_EQ(Json::encode(QString(QChar(0xD83D))), "\"\\ud83d\"");
}

TEST(JsonParse, TakesEscapedLoneSurrogatesAsReplacementCharacters)
{
    const QString fffd(QChar(0xFFFD));
    const struct {
        const char *text;
        QString expected;
    } cases[] = {
        {R"(["a\ud83d"])", "a" + fffd},
        {R"(["\udc00\ud83d x"])", fffd + fffd + " x"},
        {R"(["\ud83d\ude00", "\\ud83d"])", QString::fromUtf8("\xF0\x9F\x98\x80")},
    };
    // In the second case the halves stand in the wrong order and do not form a pair, so each
    // becomes a U+FFFD of its own.
    for (const auto &c : cases)
        EXPECT_EQ(Json::parse(QByteArrayView(c.text)).list()->at(0).text(), c.expected) << c.text;
    // An escaped backslash before "ud83d" is plain text, left alone.
    EXPECT_EQ(Json::parse(QByteArrayView(R"(["\ud83d", "\\ud83d"])")).list()->at(1).text(), "\\ud83d");
    // A lone surrogate therefore does not survive a round trip: it is written as an escape and
    // read back as U+FFFD.
    EXPECT_EQ(Json::parse(Json::encode(QString(QChar(0xD83D)) + "z")).text(), fffd + "z");
}

TEST(JsonEncode, RefusesNonFiniteReals)
{
    auto list = JsonList::create();
    list->push_back(std::nan(""));
    // JSON has no spelling for NaN or infinity, so encoding throws, for a value inside a list as
    // for one on its own.
    EXPECT_THROW(Json::encode(JsonValue(list)), JsonFormatError);
    EXPECT_THROW(Json::encode(std::numeric_limits<double>::infinity()), JsonFormatError);
}

TEST(JsonRealText, ShortestRoundTripWithThresholds)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {5.0, "5.0"},
        {-5.0, "-5.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"},
        {2.5e-3, "0.0025"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {1e20, "100000000000000000000.0"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {1e21, "1e+21"},
        {1.25e22, "1.25e+22"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    // Plain digits are used from 1e-6 up to, but not including, 1e21, and an exponent outside that
    // range. A whole value gets ".0" so that it reads back as a real. NaN and the infinities have
    // a text here although encode() refuses them.
    for (const auto &c : cases)
        EXPECT_EQ(Json::realText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(JsonRealText, EveryTextReadsBackToTheSameReal)
{
    const double values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-9, 9007199254740993.0, 4.35, 1e300 / 7, 1234.5678e-12};
    for (double value : values) {
        const QByteArray text = Json::encode(value);
        // Compared exactly and not within a tolerance, since the shortest text must still identify
        // this one double.
        EXPECT_EQ(Json::parse(text).real(), value) << text.constData();
    }
}

TEST(JsonNodes, AreSharedBetweenHolders)
{
    JsonValue root = parse(R"({"child":{"n":1},"rows":[]})");
    // Copying a JsonValue copies the hold on the node and not its content, so changes made through
    // `alias` or `child` show up in `root`.
    JsonValue alias = root;
    JsonValue child = root.object()->value(u"child");
    child.object()->insert("n", 2);
    alias.object()->value(u"rows").list()->push_back("added");
    EXPECT_EQ(Json::encode(root), R"({"child":{"n":2},"rows":["added"]})");
}

TEST(JsonNodes, WideObjectsStayFindableWhileTheyGrowAndShrink)
{
    auto object = JsonObject::create();
    for (int k = 0; k < 40; ++k)
        object->insert(QStringLiteral("key%1").arg(k), k);
    // Looked up before the object grows, so that whatever search aid this sets up has to keep pace
    // with the 160 keys added next.
    EXPECT_EQ(object->value(u"key17").integer(), 17);
    for (int k = 40; k < 200; ++k)
        object->insert(QStringLiteral("key%1").arg(k), k);
    EXPECT_EQ(object->value(u"key150").integer(), 150);
    EXPECT_EQ(object->value(u"key17").integer(), 17);
    object->insert("key17", "replaced");
    // Inserting an existing key replaces its value without adding an entry.
    EXPECT_EQ(object->size(), 200);
    EXPECT_TRUE(object->remove(u"key5"));
    EXPECT_FALSE(object->contains(u"key5"));
    // Removing "key5" moves each later entry down by one, so "key199" now stands at index 198 and
    // "key6" at 5. Lookups by name must follow that shift.
    EXPECT_EQ(object->value(u"key199").integer(), 199);
    EXPECT_EQ(object->value(u"key17").text(), "replaced");
    EXPECT_EQ(object->at(5).first, "key6");
}

TEST(JsonNodes, CompareByContent)
{
    // The order of keys does not count in a comparison, but the order of list items does, and so
    // does the difference between 1 and 1.0.
    EXPECT_EQ(parse(R"({"a":1,"b":[1,2]})"), parse(R"({"b":[1,2],"a":1})"));
    EXPECT_FALSE(parse(R"({"a":1})") == parse(R"({"a":1.0})"));
    EXPECT_FALSE(parse("[1,2]") == parse("[2,1]"));
}

} // namespace
