/*
 * Evaluates a report formula by recursive descent, computing each value as soon as its operands
 * are read, with no syntax tree in between. eval() hands the text to a _Parser, whose parse
 * methods call one another from the loosest operator, OR, down to single operands and move one
 * shared position through the source. Operands travel as Value and are converted by tryNum, toNum,
 * toText and toBool where they are used. Names in braces read the current fields; aggregates read
 * the rows, through the memo when there is one. A failure is thrown from any depth and becomes
 * "#ERR" in eval().
 */
#include "print/ReportFormula.h"

#include "core/Clock.h"
#include "print/AggregateMemo.h"
#include "print/NetFormat.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <charconv>
#include <cmath>
#include <compare>
#include <stdexcept>

namespace report_formula {

namespace {

bool _isWhite(char16_t c)
{
    // Beyond the ASCII blanks this takes in the no-break space (160) and the ideographic space
    // (12288). The zero-width space (8203) is not in the set, so it is neither trimmed nor
    // skipped.
    return (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 160 || c == 5760 || (c >= 8192 && c <= 8202)
        || c == 8232 || c == 8233 || c == 8239 || c == 8287 || c == 12288;
}

QString _mapInv(const QString &text, bool upper)
{
    // Maps one UTF-16 unit to one unit, so the length stays the same. takeWord() and lookup()
    // compare sizes and rely on this.
    QString out = text;
    for (auto &ch : out) {
        const char16_t c = ch.unicode();
        if (c < 128) {
            if (upper && c >= 'a' && c <= 'z')
                ch = QChar(char16_t(c - 32));
            else if (!upper && c >= 'A' && c <= 'Z')
                ch = QChar(char16_t(c + 32));
        } else if (c != 0x130) {
            // U+0130 is kept as it is in both directions. Surrogates have no mapping of their own,
            // so letters beyond the 16-bit range keep their case.
            const char32_t mapped = upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c));
            // A result that doesn't fit one unit is dropped and the letter stays unchanged.
            if (mapped <= 0xFFFF)
                ch = QChar(char16_t(mapped));
        }
    }
    return out;
}

QString _lowerInv(const QString &text) { return _mapInv(text, false); }

}

QString netTrim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && _isWhite(text[begin].unicode()))
        ++begin;
    while (end > begin && _isWhite(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

QString netUpperInvariant(const QString &text) { return _mapInv(text, true); }

}

namespace {

using report_formula::_isWhite;
using report_formula::_lowerInv;
using report_formula::netTrim;
using report_formula::netUpperInvariant;
using Value = ReportFormula::Value;

// eval() swallows this along with its message. toNum() is public and throws it too; as the type is
// local to this file, other callers can catch it only as std::runtime_error or a base of that.
class _Failure : public std::runtime_error {
public:
    explicit _Failure(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// Deeper nesting than any design needs would only exhaust the stack.
constexpr int _maxDepth = 300;

bool _letter(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c.unicode() > 127 && c.isLetter()); }
// Accepts digits of other scripts as part of a word or number, but readNumber() then refuses them.
bool _digit(QChar c) { return (c >= '0' && c <= '9') || (c.unicode() > 127 && c.isDigit()); }
bool _wordChar(QChar c) { return _letter(c) || _digit(c) || c == '_'; }

int _int32(double x)
{
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. NaN and anything too large or too small become INT_MIN, which left, right and mid
    // treat as a count below 1. Otherwise the fraction is cut off toward zero: -2.9 gives -2.
    if (std::isnan(x) || x >= 2147483648.0 || x <= -2147483649.0)
        return INT_MIN;
    return int(std::trunc(x));
}

// Ordinal order of UTF-16 code units, whatever Qt's own comparison does with surrogates.
std::strong_ordering _compareUnits(const QString &a, const QString &b)
{
    const auto *pa = a.utf16();
    const auto *pb = b.utf16();
    return std::lexicographical_compare_three_way(pa, pa + a.size(), pb, pb + b.size());
}

// Holds references to the source, fields and rows, which must outlive it. An object serves one
// run(), since the position isn't reset.
class _Parser {
public:
    _Parser(const QString &source, const TextFields &fieldMap, const QList<TextFields> &rowList, AggregateMemo *memo)
        : src(source), fields(fieldMap), rows(rowList), memo_(memo)
    {
    }

    Value run()
    {
        Value v = parseOr();
        skipWs();
        // Whatever the grammar couldn't use is an error: "1 2" computes 1 and then fails on the
        // rest.
        if (pos < src.size())
            throw _Failure("unexpected: " + src.mid(pos));
        return v;
    }

private:
    // Counts a nesting level for as long as it lives. parseOr, parseNot and parseUnary each hold
    // one, so a pair of parentheses costs three: 99 nested pairs reach exactly 300 and the next
    // one fails.
    class _Depth {
    public:
        explicit _Depth(int &depth) : depth_(depth)
        {
            // When this throws, the destructor doesn't run and the count stays raised, which
            // doesn't matter because the failure ends the evaluation.
            if (++depth_ > _maxDepth)
                throw _Failure("too deep");
        }
        ~_Depth() { --depth_; }
        _Depth(const _Depth &) = delete;
        _Depth &operator=(const _Depth &) = delete;

    private:
        int &depth_;
    };

    void skipWs()
    {
        while (pos < src.size() && _isWhite(src[pos].unicode()))
            ++pos;
    }

    bool atEnd() const { return pos >= src.size(); }
    // Past the end this gives a null character, which matches none of the symbols tested, so
    // callers need no end check.
    QChar peek(qsizetype ahead = 0) const { return pos + ahead < src.size() ? src[pos + ahead] : QChar(); }

    bool take(const char *symbol)
    {
        // Tests only a prefix at the current position; callers skip blanks first and try longer
        // symbols before shorter ones.
        const QLatin1String s(symbol);
        if (QStringView(src).mid(pos).startsWith(s)) {
            pos += s.size();
            return true;
        }
        return false;
    }

    bool takeWord(const char *upperWord)
    {
        const QLatin1String word(upperWord);
        // The word must be passed in upper case, as only the source side is converted.
        if (pos + word.size() > src.size() || netUpperInvariant(src.mid(pos, word.size())) != word)
            return false;
        // The word must end here, so "ORDER" isn't read as OR followed by "DER".
        if (pos + word.size() < src.size() && _wordChar(src[pos + word.size()]))
            return false;
        pos += word.size();
        return true;
    }

    void expect(QChar c, const char *failure)
    {
        skipWs();
        if (peek() != c)
            throw _Failure(failure);
        ++pos;
    }

    Value parseOr()
    {
        _Depth guard(depth);
        Value v = parseAnd();
        for (;;) {
            skipWs();
            if (!takeWord("OR") && !take("||"))
                return v;
            // The right side is read even when the left already decides the result: the position
            // has to move past it, and an error in it still fails the formula.
            const Value r = parseAnd();
            const bool l = ReportFormula::toBool(v);
            v = ReportFormula::toBool(r) || l;
        }
    }

    Value parseAnd()
    {
        // Without an operator the value passes through unconverted, so a plain number or text
        // isn't turned into a boolean on its way up.
        Value v = parseNot();
        for (;;) {
            skipWs();
            if (!takeWord("AND") && !take("&&"))
                return v;
            const Value r = parseNot();
            const bool l = ReportFormula::toBool(v);
            v = ReportFormula::toBool(r) && l;
        }
    }

    Value parseNot()
    {
        _Depth guard(depth);
        skipWs();
        // A "!" followed by "=" is left alone as the unequal sign. NOT binds looser than a
        // comparison: "NOT 1 = 2" negates the whole "1 = 2" and gives True.
        if (takeWord("NOT") || (peek() == '!' && peek(1) != '=' && take("!")))
            return !ReportFormula::toBool(parseNot());
        return parseCompare();
    }

    Value parseCompare()
    {
        const Value l = parseConcat();
        skipWs();
        // Longer symbols come before their own prefixes; with "<" first, "<=" would be split and
        // leave a stray "=".
        static const char *const ops[] = {">=", "<=", "<>", "!=", "==", "=", "<", ">"};
        for (const char *op : ops) {
            // Takes a single comparison, so "1 < 2 < 3" leaves "< 3" unread and fails.
            if (take(op))
                return compare(QLatin1String(op), l, parseConcat());
        }
        return l;
    }

    static bool compare(QLatin1String op, const Value &l, const Value &r)
    {
        // Compares as numbers when both sides convert, even if they are quoted: "10" > "9" is
        // true. If either doesn't, both compare as text, so "10" sorts before "9a". Blank text
        // converts to 0 and therefore equals 0.
        const auto ln = ReportFormula::tryNum(l);
        const auto rn = ReportFormula::tryNum(r);
        std::strong_ordering order = std::strong_ordering::equal;
        if (ln && rn) {
            const double a = *ln;
            const double b = *rn;
            // NaN has no order, so only the two unequal operators hold for it.
            if (std::isnan(a) || std::isnan(b))
                return op == QLatin1String("<>") || op == QLatin1String("!=");
            order = a < b ? std::strong_ordering::less : (a > b ? std::strong_ordering::greater : order);
        } else {
            order = _compareUnits(ReportFormula::toText(l), ReportFormula::toText(r));
        }
        if (op == QLatin1String(">="))
            return order >= 0;
        if (op == QLatin1String("<="))
            return order <= 0;
        if (op == QLatin1String("<>") || op == QLatin1String("!="))
            return order != 0;
        if (op == QLatin1String("<"))
            return order < 0;
        if (op == QLatin1String(">"))
            return order > 0;
        return order == 0;
    }

    Value parseConcat()
    {
        Value v = parseAdd();
        for (;;) {
            skipWs();
            // A double "&&" belongs to parseAnd(). Joining binds looser than adding: 1 + 2 & "x"
            // gives "3x".
            if (peek() != '&' || peek(1) == '&')
                return v;
            ++pos;
            const Value r = parseAdd();
            v = ReportFormula::toText(v) + ReportFormula::toText(r);
        }
    }

    Value parseAdd()
    {
        Value v = parseMul();
        for (;;) {
            skipWs();
            if (take("+")) {
                const Value r = parseMul();
                const auto ln = ReportFormula::tryNum(v);
                const auto rn = ReportFormula::tryNum(r);
                // Adds when both sides read as numbers and joins them as text otherwise: "2" + "3"
                // is 5, "a" + 1 is "a1". Working from the left, 1 + 2 + "x" adds first and gives
                // "3x".
                if (ln && rn)
                    v = *ln + *rn;
                else
                    v = ReportFormula::toText(v) + ReportFormula::toText(r);
            } else if (take("-")) {
                // Minus has no text form, so an operand that isn't a number fails here.
                const double l = ReportFormula::toNum(v);
                v = l - ReportFormula::toNum(parseMul());
            } else {
                return v;
            }
        }
    }

    Value parseMul()
    {
        Value v = parseUnary();
        for (;;) {
            skipWs();
            if (take("*")) {
                const Value r = parseUnary();
                const double l = ReportFormula::toNum(v);
                v = l * ReportFormula::toNum(r);
            } else if (peek() == '/' || peek() == '%') {
                const bool remainder = peek() == '%';
                ++pos;
                const Value r = parseUnary();
                const double divisor = ReportFormula::toNum(r);
                // Dividing by zero yields 0 for both operators. The left side isn't converted in
                // this case, so even a text there doesn't fail.
                if (divisor == 0) {
                    v = 0.0;
                    continue;
                }
                const double l = ReportFormula::toNum(v);
                // The remainder takes the sign of the left side: -7 % 3 is -1.
                v = remainder ? std::fmod(l, divisor) : l / divisor;
            } else {
                return v;
            }
        }
    }

    Value parseUnary()
    {
        _Depth guard(depth);
        skipWs();
        // The sign applies to the finished power, so -2^2 is -4. Signs recurse, and the depth
        // guard above bounds a long row of them.
        if (take("-"))
            return -ReportFormula::toNum(parseUnary());
        if (take("+"))
            return parseUnary();
        return parsePower();
    }

    Value parsePower()
    {
        const Value base = parsePrimary();
        skipWs();
        if (!take("^"))
            return base;
        // Reading the exponent through parseUnary() allows 2^-1 and groups from the right: 2^3^2
        // is 2^9, 512.
        const Value exponent = parseUnary();
        const double b = ReportFormula::toNum(base);
        return std::pow(b, ReportFormula::toNum(exponent));
    }

    Value parsePrimary()
    {
        skipWs();
        if (atEnd())
            throw _Failure("unexpected end");
        const QChar c = peek();
        if (c == '(') {
            ++pos;
            // Parentheses start again at the loosest operator, so a whole formula can stand inside
            // them.
            Value v = parseOr();
            expect(')', ") expected");
            return v;
        }
        if (c == '{')
            return lookup(readRorodRef());
        if (c == '"' || c == '\'') {
            // The text runs to the next quote of the same kind and has no escapes; a quote of one
            // kind can only stand between quotes of the other.
            const qsizetype close = src.indexOf(c, pos + 1);
            if (close < 0)
                throw _Failure("unterminated string");
            const QString text = src.mid(pos + 1, close - pos - 1);
            pos = close + 1;
            return text;
        }
        if (_digit(c) || c == '.')
            return readNumber();
        if (_letter(c) || c == '_')
            return readIdent();
        throw _Failure(QStringLiteral("unexpected: ") + c);
    }

    QString readRorodRef()
    {
        // Expects the position on "{". The name may hold anything but "}", and blanks around it
        // are dropped.
        const qsizetype close = src.indexOf('}', pos + 1);
        if (close < 0)
            throw _Failure("} expected");
        const QString name = netTrim(src.mid(pos + 1, close - pos - 1));
        pos = close + 1;
        return name;
    }

    Value lookup(const QString &name) const
    {
        // An exact name wins; otherwise the first entry that matches regardless of case. An
        // unknown name gives an empty text instead of a failure, and so counts as 0 in arithmetic.
        if (const QString *exact = fields.find(name))
            return *exact;
        const QString upper = netUpperInvariant(name);
        for (const auto &[key, value] : fields.entries()) {
            // Comparing sizes first spares most conversions and can't miss a match, as case
            // mapping keeps the length.
            if (key.size() == name.size() && netUpperInvariant(key) == upper)
                return value;
        }
        return QString();
    }

    double readNumber()
    {
        const qsizetype start = pos;
        // There is no exponent form: "1e5" reads as 1 and then fails on "e5".
        while (pos < src.size() && (_digit(src[pos]) || src[pos] == '.'))
            ++pos;
        const QString run = src.mid(start, pos - start);
        std::string ascii = "0"; // a leading "." reads as "0."
        int points = 0;
        for (const QChar c : run) {
            if (c == '.')
                ++points;
            else if (c < '0' || c > '9')
                throw _Failure("number");
            ascii += char(c.unicode());
        }
        // Refuses "1.2.3" and a lone "."; "5." is accepted as 5.
        if (points > 1 || qsizetype(points) == run.size())
            throw _Failure("number");
        double value = 0;
        // Reads the same in any locale. A number too large for a double is reported as an error
        // and fails below.
        const auto read = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        if (read.ec != std::errc())
            throw _Failure("number");
        return value;
    }

    Value readIdent()
    {
        const qsizetype start = pos;
        while (pos < src.size() && _wordChar(src[pos]))
            ++pos;
        // Lower-cased once here, so call() and invoke() compare with lower-case names only.
        const QString name = _lowerInv(src.mid(start, pos - start));
        if (name == QLatin1String("true"))
            return true;
        if (name == QLatin1String("false"))
            return false;
        if (name == QLatin1String("pi"))
            return 3.141592653589793;
        skipWs();
        // A bare word other than the three constants must be a function call; fields are reached
        // only through braces.
        if (peek() != '(')
            throw _Failure("unknown name: " + name);
        ++pos;
        return call(name);
    }

    QList<Value> parseArgs()
    {
        // The opening parenthesis has already been consumed by readIdent().
        QList<Value> args;
        skipWs();
        if (take(")"))
            return args;
        readArgsInto(args);
        return args;
    }

    // Full expressions separated by ",", closed by ")".
    void readArgsInto(QList<Value> &args)
    {
        for (;;) {
            // After a comma another expression must follow, so "(1,)" fails.
            args.append(parseOr());
            skipWs();
            if (take(","))
                continue;
            if (take(")"))
                return;
            throw _Failure(") expected");
        }
    }

    Value call(const QString &name)
    {
        // These take a field's name, not its value, so they are caught before parseArgs() would
        // look the field up. The parentheses hold at most one field: "sum({a} + 1)" fails.
        static const QStringList aggregates{"sum", "avg", "count", "cnt", "first", "last"};
        if (aggregates.contains(name)) {
            skipWs();
            std::optional<QString> field;
            if (peek() == '{')
                field = readRorodRef();
            expect(')', ") expected");
            return aggregate(name, field);
        }
        if (name == QLatin1String("min") || name == QLatin1String("max"))
            return minMax(name == QLatin1String("max"));
        return invoke(name, parseArgs());
    }

    Value minMax(bool max)
    {
        skipWs();
        QList<Value> args;
        // A lone field means the rows: "min({price})" is the lowest over all of them, while
        // "min({price}, 5)" compares the current field with 5. As the field is already consumed at
        // this point, only ")" or "," may follow it.
        if (peek() == '{') {
            const QString field = readRorodRef();
            skipWs();
            if (take(")"))
                return aggregate(max ? "max" : "min", field);
            args.append(lookup(field));
            if (!take(","))
                throw _Failure(") expected");
            readArgsInto(args);
        } else {
            args = parseArgs();
        }
        if (args.isEmpty())
            return 0.0;
        // The first argument goes through toNum() and the others through tryNum(), so any text
        // that isn't a number fails and a blank one takes part as 0.
        double best = ReportFormula::toNum(args[0]);
        for (qsizetype i = 1; i < args.size(); ++i) {
            const auto n = ReportFormula::tryNum(args[i]);
            if (!n)
                throw _Failure("not a number");
            if (max ? *n > best : *n < best)
                best = *n;
        }
        return best;
    }

    Value aggregate(const QString &name, const std::optional<QString> &field) const
    {
        if (!memo_)
            return computeAggregate(name, field);
        // Passes the computation as a callable, which leaves it to the memo whether the rows are
        // walked. The lambda refers to this call's name and field and must not be kept beyond it.
        return memo_->of(name, field, rows, [&] { return computeAggregate(name, field); });
    }

    Value computeAggregate(const QString &name, const std::optional<QString> &field) const
    {
        if (name == QLatin1String("count") || name == QLatin1String("cnt")) {
            if (!field)
                return double(rows.size());
            // With a field, only rows where it exists and isn't blank are counted; without one,
            // all rows.
            return double(std::count_if(rows.begin(), rows.end(), [&](const TextFields &row) {
                const QString *v = row.find(*field);
                return v && !netTrim(*v).isEmpty();
            }));
        }
        if (name == QLatin1String("first") || name == QLatin1String("last")) {
            // Must precede first() and last(), which need a non-empty list.
            if (!field || rows.isEmpty())
                return QString();
            const QString *v = (name == QLatin1String("first") ? rows.first() : rows.last()).find(*field);
            return v ? *v : QString();
        }
        // With no rows this also keeps avg from dividing by zero and min and max from returning
        // their start values.
        if (!field || rows.isEmpty())
            return 0.0;
        double sum = 0;
        double low = DBL_MAX;
        double high = -DBL_MAX;
        for (const auto &row : rows) {
            const QString *v = row.find(*field);
            // A missing, blank or non-numeric field counts as 0 and still takes part: 10, "" and
            // 20 average to 10, and their minimum is 0.
            const double n = ReportFormula::tryNum(v ? *v : QString()).value_or(0.0);
            sum += n;
            if (n < low)
                low = n;
            if (n > high)
                high = n;
        }
        if (name == QLatin1String("sum"))
            return sum;
        if (name == QLatin1String("avg"))
            return sum / double(rows.size());
        // Only "min" and "max" get this far.
        return name == QLatin1String("min") ? low : high;
    }

    static const Value &arg(const QList<Value> &args, qsizetype i)
    {
        // Too few arguments fail here; surplus ones are evaluated but ignored.
        if (i >= args.size())
            throw _Failure("argument missing");
        return args[i];
    }

    static double num(const QList<Value> &args, qsizetype i) { return ReportFormula::toNum(arg(args, i)); }
    static QString text(const QList<Value> &args, qsizetype i) { return ReportFormula::toText(arg(args, i)); }
    static int whole(const QList<Value> &args, qsizetype i) { return _int32(num(args, i)); }

    static QDate dateOrToday(const QString &text)
    {
        const auto at = net_format::netParseDate(text);
        // Text that isn't a date falls back to today, so year("") is the current year.
        return at ? at->date() : ReportFormula::clock().date();
    }

    static Value formatValue(const QList<Value> &args)
    {
        const Value &x = arg(args, 0);
        const QString format = args.size() > 1 ? text(args, 1) : QString();
        const QString *asText = std::get_if<QString>(&x);
        // Reading as a number comes before reading as a date. Blank text skips this branch,
        // although toNum() would take it as 0; booleans skip it too.
        if (std::holds_alternative<double>(x)
            || (asText && !netTrim(*asText).isEmpty() && net_format::netParseDouble(*asText)))
            return net_format::netFormatDouble(format, ReportFormula::toNum(x));
        const QString plain = ReportFormula::toText(x);
        // Text that is neither number nor date is returned as it is, whatever the format.
        if (const auto at = net_format::netParseDate(plain))
            return net_format::netFormatDate(*at, format);
        return plain;
    }

    static Value invoke(const QString &name, const QList<Value> &args)
    {
        const auto is = [&](const char *a, const char *b = nullptr) {
            return name == QLatin1String(a) || (b && name == QLatin1String(b));
        };
        if (is("iif", "if")) {
            // Both branches were computed before this call, so an error in the one not chosen
            // still fails the formula.
            if (args.size() < 3)
                throw _Failure("iif(cond,a,b)");
            return ReportFormula::toBool(args[0]) ? args[1] : args[2];
        }
        if (is("round")) {
            const double x = num(args, 0);
            // A fractional count is cut to a whole number, and one outside 0 to 15 fails.
            const int digits = args.size() > 1 ? whole(args, 1) : 0;
            if (digits < 0 || digits > 15)
                throw _Failure("digits");
            return net_format::netRoundAway(x, digits);
        }
        if (is("abs"))
            return std::fabs(num(args, 0));
        // "int" rounds down, not toward zero: int(-2.5) is -3.
        if (is("int", "floor"))
            return std::floor(num(args, 0));
        if (is("ceil", "ceiling"))
            return std::ceil(num(args, 0));
        if (is("sqrt"))
            return std::sqrt(num(args, 0));
        if (is("pow")) {
            const double x = num(args, 0);
            return std::pow(x, num(args, 1));
        }
        if (is("mod")) {
            const double y = num(args, 1);
            // Matches the "%" operator: a zero divisor gives 0 without converting the first
            // argument.
            return y == 0 ? 0.0 : std::fmod(num(args, 0), y);
        }
        if (is("upper", "ucase"))
            return netUpperInvariant(text(args, 0));
        if (is("lower", "lcase"))
            return _lowerInv(text(args, 0));
        if (is("trim"))
            return netTrim(text(args, 0));
        // Counts UTF-16 units, so a character beyond the 16-bit range counts as 2.
        if (is("len", "length"))
            return double(text(args, 0).size());
        if (is("left")) {
            const QString s = text(args, 0);
            const int n = whole(args, 1);
            // The test is needed because QString::left() returns the whole text for a negative
            // count; right() below does the same.
            return n < 1 ? QString() : s.left(n);
        }
        if (is("right")) {
            const QString s = text(args, 0);
            const int n = whole(args, 1);
            return n < 1 ? QString() : s.right(n);
        }
        if (is("mid")) {
            const QString s = text(args, 0);
            // Positions start at 1 and lower ones are raised to 1, so mid("abcdef", 2, 3) is
            // "bcd". Raising before subtracting also keeps INT_MIN from overflowing.
            const qsizetype start = std::max(whole(args, 1), 1) - 1;
            if (start >= s.size())
                return QString();
            const qsizetype rest = s.size() - start;
            const qsizetype count = args.size() > 2 ? whole(args, 2) : rest;
            // A count below 1 must not reach QString::mid(), where -1 means everything to the end.
            return count < 1 ? QString() : s.mid(start, std::min(count, rest));
        }
        if (is("replace")) {
            const QString s = text(args, 0);
            const QString before = text(args, 1);
            const QString after = text(args, 2);
            // QString would insert the replacement around every character for an empty search
            // text, so this is refused.
            if (before.isEmpty())
                throw _Failure("String cannot be of zero length.");
            return QString(s).replace(before, after, Qt::CaseSensitive);
        }
        if (is("contains")) {
            const QString s = text(args, 0);
            // Ignores case by converting both sides. An empty search text is found in any text.
            return netUpperInvariant(s).contains(netUpperInvariant(text(args, 1)), Qt::CaseSensitive);
        }
        // Unlike arithmetic, this turns text that isn't a number into 0 instead of failing.
        if (is("val"))
            return ReportFormula::tryNum(arg(args, 0)).value_or(0.0);
        if (is("str"))
            return text(args, 0);
        if (is("format"))
            return formatValue(args);
        // Returns text, not a date value; so does "now".
        if (is("today"))
            return net_format::netFormatDate(QDateTime(ReportFormula::clock().date(), QTime(0, 0)),
                                             QStringLiteral("yyyy-MM-dd"));
        if (is("now"))
            return net_format::netFormatDate(ReportFormula::clock(), QStringLiteral("yyyy-MM-dd HH:mm"));
        if (is("year"))
            return double(dateOrToday(text(args, 0)).year());
        if (is("month"))
            return double(dateOrToday(text(args, 0)).month());
        if (is("day"))
            return double(dateOrToday(text(args, 0)).day());
        throw _Failure("unknown function: " + name);
    }

    const QString &src;
    const TextFields &fields;
    const QList<TextFields> &rows;
    AggregateMemo *memo_;
    // Moves only forward: symbols and words are tested before it advances, so nothing is read
    // twice.
    qsizetype pos = 0;
    int depth = 0;
};

}

QString ReportFormula::eval(const QString &expression, const TextFields &fields, const QList<TextFields> &rows,
                           AggregateMemo *memo)
{
    // The parser would fail on blank input with "unexpected end", so it is answered here.
    if (netTrim(expression).isEmpty())
        return QString();
    try {
        // Converting the result stays inside the try, so a failure there gives "#ERR" as well.
        return toText(_Parser(expression, fields, rows, memo).run());
    } catch (...) {
        return QStringLiteral("#ERR");
    }
}

std::optional<double> ReportFormula::tryNum(const Value &value)
{
    if (const double *n = std::get_if<double>(&value))
        return *n;
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? 1.0 : 0.0;
    const QString *text = std::get_if<QString>(&value);
    // The empty value counts as 0, like blank text. Only text that isn't blank and doesn't parse
    // gives no number.
    if (!text)
        return 0.0;
    const QString trimmed = netTrim(*text);
    if (trimmed.isEmpty())
        return 0.0;
    return net_format::netParseDouble(trimmed);
}

double ReportFormula::toNum(const Value &value)
{
    const auto n = tryNum(value);
    if (!n)
        throw _Failure("not a number");
    return *n;
}

QString ReportFormula::toText(const Value &value)
{
    if (const double *n = std::get_if<double>(&value))
        return net_format::netFormatDouble(QStringLiteral("0.############"), *n);
    // This spelling matters in comparisons: true = "True" holds as text, while true = "true"
    // doesn't.
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    if (const QString *text = std::get_if<QString>(&value))
        return *text;
    return QString();
}

bool ReportFormula::toBool(const Value &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b;
    if (const double *n = std::get_if<double>(&value))
        return *n != 0;
    // Doesn't fail on any text. Only blank, "0" and "false" in any case are false, so the text
    // "0.0" is true although the number 0 is false.
    const QString lowered = _lowerInv(netTrim(toText(value)));
    return !(lowered.isEmpty() || lowered == QLatin1String("0") || lowered == QLatin1String("false"));
}

QDateTime ReportFormula::clock() { return Clock::now(); }
