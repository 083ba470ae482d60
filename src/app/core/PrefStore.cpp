/*
 * Keeps the preferences in one in-memory map and mirrors it to a JSON file. Lookups and changes
 * first make sure the file was loaded, which happens once; after that a lookup uses the map alone,
 * while a change updates the map and then rewrites the whole file. Each value is stored as an
 * object of a kind and a value, so that its type can be restored.
 */
#include "core/PrefStore.h"

#include "core/AppPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Whole numbers are kept as text so that 64-bit values survive exactly.
QJsonObject encode(const PrefValue &value)
{
    // std::visit needs an overload for the type held, so a new PrefValue alternative belongs here
    // and, under the same kind word, in decode(), which otherwise drops it on loading.
    struct Visitor {
        QJsonObject operator()(const QString &s) const { return {{"kind", "text"}, {"value", s}}; }
        QJsonObject operator()(bool b) const { return {{"kind", "flag"}, {"value", b}}; }
        QJsonObject operator()(qint64 i) const { return {{"kind", "int"}, {"value", QString::number(i)}}; }
        QJsonObject operator()(double d) const { return {{"kind", "real"}, {"value", d}}; }
        QJsonObject operator()(const QStringList &l) const
        {
            return {{"kind", "list"}, {"value", QJsonArray::fromStringList(l)}};
        }
    };
    return std::visit(Visitor{}, value);
}

// A kind whose JSON type does not match gives nothing. So does an int text such as "12x" or one
// outside the 64-bit range, while a list item that is not text becomes an empty string.
std::optional<PrefValue> decode(const QJsonObject &o)
{
    const QString kind = o.value("kind").toString();
    const QJsonValue v = o.value("value");
    if (kind == "text" && v.isString())
        return PrefValue(v.toString());
    if (kind == "flag" && v.isBool())
        return PrefValue(v.toBool());
    if (kind == "int" && v.isString()) {
        bool ok = false;
        const qint64 i = v.toString().toLongLong(&ok);
        if (ok)
            return PrefValue(i);
    }
    if (kind == "real" && v.isDouble())
        return PrefValue(v.toDouble());
    if (kind == "list" && v.isArray()) {
        QStringList list;
        for (const auto &item : v.toArray())
            list << item.toString();
        return PrefValue(list);
    }
    return std::nullopt;
}

}

std::map<QString, PrefValue> &PrefStore::values()
{
    static std::map<QString, PrefValue> map;
    return map;
}

bool &PrefStore::opened()
{
    static bool flag = false;
    return flag;
}

QString PrefStore::filePath() { return AppPaths::dataSync() + "/preferences.json"; }

void PrefStore::open()
{
    if (opened())
        return;
    load();
    opened() = true;
}

bool PrefStore::isOpen() { return opened(); }

void PrefStore::load()
{
    values().clear();
    QFile file(filePath());
    // With no file yet the store is empty, and open() still counts it as loaded.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject stored = root.value("values").toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (auto value = decode(it.value().toObject()))
            values().emplace(it.key(), std::move(*value));
    }
}

void PrefStore::save()
{
    QJsonObject stored;
    for (const auto &[key, value] : values())
        stored.insert(key, encode(value));
    const QByteArray bytes = QJsonDocument(QJsonObject{{"version", 1}, {"values", stored}}).toJson();
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + file.fileName() + ": " + file.errorString()).toStdString());
    // Set before the bytes go in. commit() also fails after a failed write, and the previous file
    // then stays in place.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        throw std::runtime_error(("cannot write " + file.fileName() + ": " + file.errorString()).toStdString());
}

// The pointer leads into the map: writes to other keys leave it valid, a write to this key changes
// the value behind it, and removing the key ends it.
const PrefValue *PrefStore::find(const QString &key)
{
    open();
    const auto it = values().find(key);
    return it == values().end() ? nullptr : &it->second;
}

void PrefStore::write(const QString &key, PrefValue value)
{
    open();
    values().insert_or_assign(key, std::move(value));
    save();
}

void PrefStore::remove(const QString &key)
{
    open();
    if (values().erase(key) > 0)
        save();
}

void PrefStore::resetForTest()
{
    values().clear();
    opened() = false;
}
