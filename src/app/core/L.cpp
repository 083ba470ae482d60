/*
 * Looks up interface texts in JSON tables built into the program and fills them for the current
 * language. Each table is scanned once, on first use, into rows whose texts stay raw until
 * textOf() decodes them. A lookup with the Orvane mode on tries the overlay table first, then the
 * main one, and an unknown key comes back as itself. The language and the mode are shared statics;
 * load() and setLang() both change the language through publish(), which tells the listeners.
 */
#include "core/L.h"

#include "core/PrefStore.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QResource>

#include <algorithm>

namespace {

const QString appName = QStringLiteral("Qel Didov");

// A row's texts are kept as the table writes them, the inside of a JSON string, and
// are decoded when asked for: a start then reads little more than the keys.
struct Row {
    QString key;
    // Views into the bytes held by Table::sources, in the order Arabic, English, French.
    QByteArrayView texts[3];
};

struct Table {
    // Keeps alive the bytes the rows' views point into; without it the views would dangle.
    QList<QByteArray> sources;
    QList<Row> rows;
    // Positions in rows by key. When a key comes twice the later row is the one found, though both
    // stay in rows.
    QHash<QString, qsizetype> index;

    const Row *find(const QString &key) const
    {
        const auto it = index.constFind(key);
        return it == index.constEnd() ? nullptr : &rows[*it];
    }
};

QString decoded(QByteArrayView inside)
{
    if (!inside.contains('\\'))
        return QString::fromUtf8(inside);
    // Escapes are rare in the tables: the JSON reader takes such a text whole.
    const QByteArray wrapped = "[\"" + inside.toByteArray() + "\"]";
    return QJsonDocument::fromJson(wrapped).array().at(0).toString();
}

// Where the string opened by the quote at `open` ends.
qsizetype closingQuote(const QByteArray &bytes, qsizetype open)
{
    // A backslash skips the character after it, so an escaped quote does not end the string. The
    // final bound covers a string left open or cut off after a backslash.
    qsizetype at = open + 1;
    while (at < bytes.size() && bytes[at] != '"')
        at += bytes[at] == '\\' ? 2 : 1;
    return std::min(at, bytes.size());
}

void addRow(Table &table, const QList<QByteArrayView> &strings)
{
    if (strings.isEmpty())
        return;
    Row row{QString::fromUtf8(strings[0]), {}};
    // A row with fewer than three texts leaves the others empty, and strings past the fourth are
    // ignored.
    for (qsizetype i = 1; i < std::min<qsizetype>(strings.size(), 4); ++i)
        row.texts[i - 1] = strings[i];
    table.index.insert(row.key, table.rows.size());
    table.rows.append(std::move(row));
}

// A table is an array of rows, each an array of strings: the key, then the
// Arabic, English and French texts. Stored uncompressed in the program, it is
// read where it lies.
void appendTable(Table &table, const QString &resource)
{
    const QByteArray bytes = QResource(resource).uncompressedData();
    if (bytes.isNull())
        qFatal("missing text table %s", qPrintable(resource));
    table.sources.append(bytes);
    QList<QByteArrayView> strings;
    int depth = 0;
    // Only brackets and quotes matter. In [["k","a","e","f"]] the inner bracket raises the depth
    // to 2 and clears the strings, four strings are gathered, and the inner closing bracket adds
    // the row; the outer one finds depth 1 and adds nothing.
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '[') {
            ++depth;
            strings.clear();
        } else if (bytes[at] == ']') {
            if (depth-- == 2)
                addRow(table, strings);
        } else if (bytes[at] == '"') {
            const qsizetype end = closingQuote(bytes, at);
            strings.append(QByteArrayView(bytes).sliced(at + 1, end - at - 1));
            // Jumping to the closing quote keeps brackets inside a text from being counted as
            // structure.
            at = end;
        }
    }
}

Table loadTable(const QString &resource)
{
    Table table;
    appendTable(table, resource);
    return table;
}

// Each area of screens keeps its texts in a file of its own under texts/screens.
Table loadMainTable()
{
    Table table = loadTable(QStringLiteral(":/texts/main.json"));
    const QDir screens(QStringLiteral(":/texts/screens"));
    // Sorted by name, so the row order, and which row wins for a repeated key, do not depend on
    // how the folder is listed.
    for (const QString &name : screens.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        appendTable(table, screens.filePath(name));
    return table;
}

const Table &mainTable()
{
    // Built on the first call and constant afterwards, so row pointers from find() stay valid.
    static const Table table = loadMainTable();
    return table;
}

const Table &overlayTable()
{
    static const Table table = loadTable(QStringLiteral(":/texts/overlay.json"));
    return table;
}

int column(const QString &lang) { return lang == "en" ? 1 : lang == "fr" ? 2 : 0; }

QString textOf(const Row &row, const QString &lang)
{
    return decoded(row.texts[column(lang)]).replace(QLatin1String("{app}"), appName);
}

QString normalized(const QString &code) { return code == "en" || code == "fr" ? code : QStringLiteral("ar"); }

bool numericLooking(const QString &text)
{
    // Digits are not required here: "-" alone matches too, which is why ltr() also asks
    // hasDigit().
    static const QRegularExpression pattern(QString::fromUtf8(R"(^[0-9\s:\-/.,–()+#%×→]+$)"));
    return pattern.match(text).hasMatch();
}

bool hasLetter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // Besides ASCII letters this takes the Arabic block, which includes the Arabic-Indic
        // digits, and accented Latin.
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x0600 && u <= 0x06FF)
            || (u >= 0x00C0 && u <= 0x024F);
    });
}

bool hasDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

QString argumentText(const QVariant &arg) { return arg.isNull() ? QString() : arg.toString(); }

}

QString &L::current()
{
    static QString lang = QStringLiteral("ar");
    return lang;
}

LangNotifier *L::changed()
{
    static LangNotifier notifier;
    return &notifier;
}

QString L::lang() { return current(); }

bool &L::orvane()
{
    static bool on = false;
    return on;
}

bool L::orvaneMode() { return orvane(); }

void L::setOrvaneMode(bool on) { orvane() = on; }

QString L::t(const QString &key)
{
    if (orvane()) {
        if (const Row *row = overlayTable().find(key))
            return textOf(*row, current());
    }
    return longText(key);
}

QString L::longText(const QString &key)
{
    const Row *row = mainTable().find(key);
    // A missing text shows its key instead of an empty label.
    return row ? textOf(*row, current()) : key;
}

QString L::f(const QString &key, const QVariantList &args)
{
    QString text = t(key);
    // Argument i replaces every {i}; a placeholder with no argument stays in the text.
    for (qsizetype i = 0; i < args.size(); ++i)
        text.replace("{" + QString::number(i) + "}", part(argumentText(args[i])));
    return text;
}

Qt::LayoutDirection L::dir() { return current() == "ar" ? Qt::RightToLeft : Qt::LeftToRight; }

QString L::iso(const QString &text)
{
    if (text.isEmpty())
        return text;
    // The isolate marks keep the text's direction from reordering what stands around it; RLI or
    // LRI follows the interface language.
    return QChar(current() == "ar" ? RLI : LRI) + text + QChar(PDI);
}

QString L::ltr(const QString &text)
{
    // Only a right-to-left interface needs the marks, so elsewhere numbers pass unchanged.
    if (current() != "ar" || text.isEmpty())
        return text;
    return numericLooking(text) && hasDigit(text) ? QChar(LRI) + text + QChar(PDI) : text;
}

QString L::part(const QString &text)
{
    if (text.isEmpty())
        return text;
    if (numericLooking(text))
        return ltr(text);
    // In Arabic "12:30" has already been wrapped left-to-right by ltr(), while a name is wrapped
    // right-to-left here. A text that already carries an isolate is left alone, so nothing is
    // wrapped twice.
    if (hasLetter(text) && !text.contains(QChar(LRI)) && !text.contains(QChar(RLI)))
        return iso(text);
    return text;
}

void L::publish(const QString &code)
{
    // Choosing the current language again notifies nobody. Otherwise the code is stored before the
    // signal, so listeners that call t() already get the new texts.
    if (code == current())
        return;
    current() = code;
    emit changed()->changed(code);
}

QCoro::Task<> L::load()
{
    const PrefValue *stored = PrefStore::find(QStringLiteral("AppLang"));
    // A preference that is absent or not a string ends up as Arabic through normalized().
    const QString *code = stored ? std::get_if<QString>(stored) : nullptr;
    publish(normalized(code ? *code : QString()));
    co_return;
}

QCoro::Task<> L::setLang(QString code)
{
    const QString lang = normalized(code);
    // Written before publishing, and even when the language stays the same.
    PrefStore::write(QStringLiteral("AppLang"), lang);
    publish(lang);
    co_return;
}

std::optional<QString> L::longOf(const QString &shown)
{
    if (!orvane())
        return std::nullopt;
    static const QRegularExpression placeholder(QStringLiteral(R"(\{(\d+)\})"));
    // Turns each short wording into a pattern and tries it on the shown text, in table order; the
    // first match decides the result.
    for (const Row &row : overlayTable().rows) {
        const QString shortText = textOf(row, current());
        QString pattern = QStringLiteral("^");
        QStringList numbers;
        qsizetype at = 0;
        for (auto it = placeholder.globalMatch(shortText); it.hasNext();) {
            const auto m = it.next();
            // The literal stretch is escaped, and the placeholder becomes a lazy group that needs
            // at least one character.
            pattern += QRegularExpression::escape(shortText.mid(at, m.capturedStart() - at)) + "(.+?)";
            // Remembers which placeholder each group stands for, as the long wording may order
            // them differently: with short "{1}/{0}" and long "{0} of {1}", "5/3" becomes "3 of
            // 5".
            numbers << m.captured(0);
            at = m.capturedEnd();
        }
        pattern += QRegularExpression::escape(shortText.mid(at)) + "$";
        const auto m = QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(shown);
        if (!m.hasMatch())
            continue;
        QString full = longText(row.key);
        for (qsizetype i = 0; i < numbers.size(); ++i)
            full.replace(numbers[i], m.captured(int(i) + 1));
        // A long wording equal to what is shown adds nothing, so none is reported.
        if (full == shown)
            return std::nullopt;
        return full;
    }
    return std::nullopt;
}

QStringList L::mainKeys()
{
    QStringList keys;
    for (const Row &row : mainTable().rows)
        keys << row.key;
    return keys;
}

QStringList L::overlayKeys()
{
    QStringList keys;
    for (const Row &row : overlayTable().rows)
        keys << row.key;
    return keys;
}

QStringList L::textsOf(const QString &key, bool overlay)
{
    const Row *row = (overlay ? overlayTable() : mainTable()).find(key);
    // Gives the three stored texts with "{app}" left in place, or an empty list for an unknown
    // key.
    return row ? QStringList{decoded(row->texts[0]), decoded(row->texts[1]), decoded(row->texts[2])} : QStringList{};
}

void L::resetForTest()
{
    // Sets the state directly, so no listener is told; the loaded tables stay.
    current() = QStringLiteral("ar");
    orvane() = false;
}
