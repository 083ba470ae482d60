/*
 * Turns the outcome of an import run into JSON and readable text. toJson builds the object, and
 * toString adds the remaining fields to it before writeIndented lays it out recursively. An unset
 * optional text appears as a JSON null instead of being left out.
 */
#include "migrate/ImportReport.h"

#include "core/Clock.h"
#include "net/Json.h"

namespace {

JsonValue textOrNull(const std::optional<QString> &text) { return text ? JsonValue(*text) : JsonValue(); }

// The caller has already placed the cursor, so only members and the closing bracket are indented
// here. Empty objects and lists fall through to the plain encoder and stay on one line.
void writeIndented(const JsonValue &value, const QString &indent, QString &out)
{
    const QString inner = indent + "  ";
    if (value.isObject() && !value.object()->isEmpty()) {
        out += "{\n";
        bool first = true;
        for (const auto &[key, member] : *value.object()) {
            out += (first ? QString() : QStringLiteral(",\n")) + inner + QString::fromUtf8(Json::encode(key)) + ": ";
            writeIndented(member, inner, out);
            first = false;
        }
        out += '\n' + indent + '}';
    } else if (value.isList() && !value.list()->empty()) {
        out += "[\n";
        bool first = true;
        for (const JsonValue &element : *value.list()) {
            out += (first ? QString() : QStringLiteral(",\n")) + inner;
            writeIndented(element, inner, out);
            first = false;
        }
        out += '\n' + indent + ']';
    } else {
        out += QString::fromUtf8(Json::encode(value));
    }
}

}

JsonObjectPtr ImportReport::toJson() const
{
    auto countMap = JsonObject::create();
    for (const auto &[table, rows] : counts)
        countMap->insert(table, rows);
    auto noteList = JsonList::create();
    for (const QString &note : notes)
        noteList->push_back(note);
    auto object = JsonObject::create();
    object->insert("source", source);
    object->insert("prefs", prefs.size());
    object->insert("cred", cred);
    object->insert("integrity", textOrNull(integrity));
    object->insert("counts", countMap);
    object->insert("notes", noteList);
    object->insert("at", Clock::now().toString(Qt::ISODateWithMs));
    return object;
}

QString ImportReport::toString() const
{
    // Each toJson call builds a new object, so the fields added below never reach the stored
    // marker.
    JsonObjectPtr object = toJson();
    object->insert("alreadyDone", alreadyDone);
    object->insert("credUser", textOrNull(credUser));
    object->insert("error", textOrNull(error));
    QString out;
    writeIndented(object, QString(), out);
    return out;
}

// The pairs keep their list order, and an empty list gives "{}".
QString ImportReport::countsText(const QList<QPair<QString, qint64>> &counts)
{
    QStringList parts;
    for (const auto &[table, rows] : counts)
        parts << table + ": " + QString::number(rows);
    return '{' + parts.join(", ") + '}';
}
