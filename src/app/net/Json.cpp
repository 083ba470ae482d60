#include "net/Json.h"

#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <locale.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Deeper nesting than any server reply has; the limit keeps a hostile reply
// from exhausting the stack when the value is later walked or freed.
constexpr size_t kMaxDepth = 512;
// Objects are reserved at most this many members ahead.
constexpr size_t kMaxReserve = 32;
// Wider objects look for repeated keys by hashing, once, at their end.
constexpr size_t kPairwiseLimit = 64;

// The keys of the server's protocol are a small vocabulary. Their texts are
// kept for the life of the process and shared without reference counting,
// which spares every parse and every freed object that work; keys past the
// caps (long ones, or a reply with ever new keys) are made as usual.
QString vocabularyKey(std::string_view bytes)
{
    constexpr size_t maxKeys = 8192;
    constexpr size_t maxKeyBytes = 64;
    const QString decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (bytes.size() > maxKeyBytes)
        return decoded;
    static std::mutex lock;
    static auto *known = new std::unordered_map<std::string, QString>();
    static auto *texts = new std::deque<std::u16string>();
    const std::lock_guard<std::mutex> guard(lock);
    const std::string key(bytes);
    if (const auto found = known->find(key); found != known->end())
        return found->second;
    if (known->size() >= maxKeys)
        return decoded;
    const std::u16string &kept = texts->emplace_back(reinterpret_cast<const char16_t *>(decoded.constData()),
                                                     size_t(decoded.size()));
    const QString shared = QString::fromRawData(reinterpret_cast<const QChar *>(kept.data()), qsizetype(kept.size()));
    known->emplace(key, shared);
    return shared;
}

bool sameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Keys are short: compare eight bytes at a time without calling memcmp.
    size_t at = 0;
    for (; at + 8 <= a.size(); at += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y)
            return false;
    }
    for (; at < a.size(); ++at) {
        if (a[at] != b[at])
            return false;
    }
    return true;
}

// A real as the text says, correctly rounded; an underflow is a zero of its sign;
// nothing when the value is beyond the largest real.
std::optional<double> realOf(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size())
        return value;
    // from_chars leaves the value alone when it is out of range: the C reader tells
    // an overflow (an infinity) from an underflow, in the locale-free form.
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string terminated(text);
    const double classified = strtod_l(terminated.c_str(), nullptr, plain);
    if (std::isinf(classified))
        return std::nullopt;
    return std::copysign(0.0, classified);
}

// A number without a fraction or an exponent is a 64-bit integer while it fits, a real past that.
std::optional<JsonValue> numberOf(std::string_view text)
{
    if (text.find_first_of(".eE") == std::string_view::npos) {
        qint64 whole = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
        if (error == std::errc() && end == text.data() + text.size())
            return JsonValue(whole);
    }
    const std::optional<double> real = realOf(text);
    if (!real)
        return std::nullopt;
    return JsonValue(*real);
}

// Builds our nodes straight from the reader's events. Keys repeat across the
// items of a list, so each distinct key text is made once and then shared;
// the keys of the last object at each depth are tried first, by position.
class NodeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NodeBuilder> {
public:
    JsonValue root;
    bool tooDeep = false;
    bool tooBig = false;

    bool Null() { return put(JsonValue()); }
    bool Bool(bool value) { return put(JsonValue(value)); }
    // Numbers come as their text (the reader's own conversion of long fractions is wrong).
    bool RawNumber(const char *text, rapidjson::SizeType length, bool)
    {
        const std::optional<JsonValue> number = numberOf(std::string_view(text, length));
        if (!number) {
            tooBig = true;
            return false;
        }
        return put(*number);
    }
    bool String(const char *text, rapidjson::SizeType length, bool)
    {
        return put(JsonValue(QString::fromUtf8(text, qsizetype(length))));
    }
    bool Key(const char *text, rapidjson::SizeType length, bool)
    {
        Frame &top = frames_.back();
        Shape &shape = shapes_[frames_.size() - 1];
        const std::string_view bytes(text, length);
        const size_t at = top.members++;
        if (at < shape.keys.size() && sameBytes(shape.keys[at]->bytes, bytes)) {
            top.key = shape.keys[at];
        } else {
            top.key = intern(bytes);
            if (at < shape.keys.size())
                shape.keys[at] = top.key;
            else
                shape.keys.push_back(top.key);
            shape.distinct = std::min(shape.distinct, at);
        }
        if (at >= kPairwiseLimit) {
            top.repeated = true; // too wide to check pairwise: the object hashes its keys at the end
        } else if (at >= shape.distinct) {
            // The keys before a repeated one are not all different: past it, each key is checked.
            if (occursBefore(shape, at))
                top.repeated = true;
            else if (at == shape.distinct)
                shape.distinct = at + 1;
        }
        return true;
    }
    bool StartObject()
    {
        auto object = JsonObject::create();
        JsonObject *raw = object.get();
        if (!open(JsonValue(std::move(object))))
            return false;
        if (shapes_.size() <= frames_.size())
            shapes_.resize(frames_.size() + 1);
        // The items of a list mostly have the same keys: the size of the
        // last object at this depth is a good guess for this one (capped, so
        // that small objects after a wide one cost little). One spare place
        // takes a key added later, such as the name-order mark of catalogue
        // items, without moving every item of a large list.
        raw->reserve(std::min<size_t>(shapes_[frames_.size()].lastSize + 1, kMaxReserve));
        frames_.push_back({raw, nullptr, nullptr, 0, false});
        return true;
    }
    bool EndObject(rapidjson::SizeType members)
    {
        const Frame done = frames_.back();
        frames_.pop_back();
        shapes_[frames_.size()].lastSize = members;
        if (done.repeated)
            done.object->mergeRepeatedKeys();
        return true;
    }
    bool StartArray()
    {
        auto list = JsonList::create();
        JsonList *raw = list.get();
        if (!open(JsonValue(std::move(list))))
            return false;
        frames_.push_back({nullptr, raw, nullptr, 0, false});
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        frames_.pop_back();
        return true;
    }

private:
    struct KnownKey {
        std::string bytes;
        QString text;
    };
    struct Frame {
        JsonObject *object;
        JsonList *list;
        const KnownKey *key;
        size_t members;
        bool repeated; // may hold a key twice
    };
    // The keys of the object being read at one depth, which become those of
    // the last one read there; the first `distinct` of them differ from
    // each other.
    struct Shape {
        std::vector<const KnownKey *> keys;
        size_t distinct = 0;
        size_t lastSize = 0;
    };

    const KnownKey *intern(std::string_view bytes)
    {
        if (const auto known = keys_.find(bytes); known != keys_.end())
            return known->second;
        KnownKey &key = store_.emplace_back(KnownKey{std::string(bytes), vocabularyKey(bytes)});
        // Bytes that are not UTF-8 can decode to the text of another key: then they are that key.
        const KnownKey *same = byText_.try_emplace(key.text, &key).first->second;
        keys_.emplace(key.bytes, same);
        return same;
    }

    // Each key text is made once, so equal keys are the same KnownKey.
    static bool occursBefore(const Shape &shape, size_t at)
    {
        for (size_t i = 0; i < at; ++i) {
            if (shape.keys[i] == shape.keys[at])
                return true;
        }
        return false;
    }

    bool open(JsonValue container)
    {
        if (frames_.size() >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        return put(std::move(container));
    }

    bool put(JsonValue value)
    {
        if (frames_.empty()) {
            root = std::move(value);
            return true;
        }
        Frame &top = frames_.back();
        if (top.object)
            top.object->appendParsed(top.key->text, std::move(value));
        else
            top.list->push_back(std::move(value));
        return true;
    }

    std::vector<Frame> frames_;
    std::vector<Shape> shapes_;
    // A deque keeps its elements in place, so the views and pointers into it hold.
    std::deque<KnownKey> store_;
    std::unordered_map<std::string_view, const KnownKey *> keys_;
    std::unordered_map<QString, const KnownKey *> byText_;
};

void appendHex4(QByteArray &out, char16_t unit)
{
    static constexpr char digits[] = "0123456789abcdef";
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(digits[(unit >> shift) & 0xF]);
}

void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
    }
    out.append(char(0x80 | (code & 0x3F)));
}

// Control characters and unpaired surrogates are escaped; everything else
// goes out as UTF-8.
void appendText(QByteArray &out, const QString &text)
{
    out.append('"');
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        switch (unit) {
        case u'"': out.append("\\\""); continue;
        case u'\\': out.append("\\\\"); continue;
        case u'\b': out.append("\\b"); continue;
        case u'\f': out.append("\\f"); continue;
        case u'\n': out.append("\\n"); continue;
        case u'\r': out.append("\\r"); continue;
        case u'\t': out.append("\\t"); continue;
        default: break;
        }
        if (unit < 0x20) {
            appendHex4(out, unit);
        } else if (unit < 0x80) {
            out.append(char(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, units[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            appendHex4(out, unit);
        } else {
            appendUtf8(out, unit);
        }
    }
    out.append('"');
}

void appendValue(QByteArray &out, const JsonValue &value)
{
    switch (value.kind()) {
    case JsonValue::Kind::Null:
        out.append("null");
        return;
    case JsonValue::Kind::Bool:
        out.append(value.boolean() ? "true" : "false");
        return;
    case JsonValue::Kind::Int:
        out.append(QByteArray::number(value.integer()));
        return;
    case JsonValue::Kind::Real:
        if (!std::isfinite(value.real()))
            throw JsonFormatError(QStringLiteral("JSON cannot carry the number %1").arg(Json::realText(value.real())), out.size());
        out.append(Json::realText(value.real()).toLatin1());
        return;
    case JsonValue::Kind::Text:
        appendText(out, value.text());
        return;
    case JsonValue::Kind::Object: {
        out.append('{');
        bool first = true;
        for (const auto &[key, member] : *value.object()) {
            if (!first)
                out.append(',');
            first = false;
            appendText(out, key);
            out.append(':');
            appendValue(out, member);
        }
        out.append('}');
        return;
    }
    case JsonValue::Kind::List: {
        out.append('[');
        bool first = true;
        for (const JsonValue &item : *value.list()) {
            if (!first)
                out.append(',');
            first = false;
            appendValue(out, item);
        }
        out.append(']');
        return;
    }
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at text[at], or -1.
int escapedUnit(const QByteArray &text, qsizetype at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Other writers (ours included) escape an unpaired surrogate rather than
// drop it, but the reader refuses the whole text for one. Such escapes become
// U+FFFD, as undecodable bytes do; the text keeps its length.
void replaceLoneSurrogates(QByteArray &text)
{
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '\\')
            continue;
        const int unit = escapedUnit(text, at);
        if (unit < 0) {
            ++at; // skip the escaped character, which may be a backslash
            continue;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const int next = high ? escapedUnit(text, at + 6) : -1;
        if (high && next >= 0xDC00 && next <= 0xDFFF) {
            at += 11;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            text.replace(at, 6, "\\ufffd");
            at += 5;
        } else {
            at += 5;
        }
    }
}

// The vector scan of strings loads whole 16-byte blocks, up to 15 bytes past the end of the text.
constexpr qsizetype vectorScanSlack = 16;

// The reader decodes strings in place, so it works on a private copy, padded for its scan.
JsonValue parseText(QByteArrayView utf8, rapidjson::ParseResult &result)
{
    QByteArray buffer;
    buffer.reserve(utf8.size() + vectorScanSlack);
    buffer.append(utf8);
    buffer.append(vectorScanSlack, '\0');
    rapidjson::InsituStringStream stream(buffer.data());
    NodeBuilder builder;
    rapidjson::Reader reader;
    constexpr unsigned flags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag
        | rapidjson::kParseNumbersAsStringsFlag;
    result = reader.Parse<flags>(stream, builder);
    if (builder.tooDeep)
        result.Set(rapidjson::kParseErrorTermination, result.Offset());
    if (builder.tooBig)
        result.Set(rapidjson::kParseErrorNumberTooBig, result.Offset());
    return builder.root;
}

} // namespace

JsonValue Json::parse(QByteArrayView utf8)
{
    // The reader takes a NUL byte for the end of the text and would accept
    // what comes before it; JSON never holds one.
    if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0)
        throw JsonFormatError(QStringLiteral("Invalid JSON at offset %1: NUL byte").arg(nul), nul);
    rapidjson::ParseResult result;
    JsonValue value = parseText(utf8, result);
    if (result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid) {
        QByteArray repaired = utf8.toByteArray();
        replaceLoneSurrogates(repaired);
        value = parseText(repaired, result);
    }
    if (result.IsError()) {
        const QString why = result.Code() == rapidjson::kParseErrorTermination
            ? QStringLiteral("nesting too deep")
            : QString::fromUtf8(rapidjson::GetParseError_En(result.Code()));
        throw JsonFormatError(QStringLiteral("Invalid JSON at offset %1: %2").arg(result.Offset()).arg(why),
                              qsizetype(result.Offset()));
    }
    return value;
}

QByteArray Json::encode(const JsonValue &value)
{
    QByteArray out;
    out.reserve(256);
    appendValue(out, value);
    return out;
}

QString Json::realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString out;
    if (std::signbit(value))
        out.append(u'-');
    value = std::fabs(value);
    if (value == 0.0)
        return out + QStringLiteral("0.0");

    // Shortest round-trip digits d1 d2 ... dk with the value 0.d1...dk x 10^n.
    char sci[32];
    const auto done = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const std::string_view text(sci, size_t(done.ptr - sci));
    const size_t e = text.find('e');
    QString digits;
    for (char c : text.substr(0, e)) {
        if (c != '.')
            digits.append(QLatin1Char(c));
    }
    const int k = int(digits.size());
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    const int n = exponent + 1;

    if (k <= n && n <= 21)
        return out + digits + QString(n - k, u'0') + QStringLiteral(".0");
    if (0 < n && n <= 21)
        return out + digits.left(n) + u'.' + digits.mid(n);
    if (-6 < n && n <= 0)
        return out + QStringLiteral("0.") + QString(-n, u'0') + digits;
    const QString mantissa = k == 1 ? digits : digits.left(1) + u'.' + digits.mid(1);
    return out + mantissa + u'e' + (n - 1 >= 0 ? u'+' : u'-') + QString::number(std::abs(n - 1));
}
