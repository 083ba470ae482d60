#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <variant>

using PrefValue = std::variant<QString, bool, qint64, double, QStringList>;

// The per-user preferences store: a typed file in the data folder that keeps
// texts, flags, whole numbers, reals and text lists apart by kind. Reads come
// from memory; every write replaces the file atomically before it returns.
class PrefStore {
public:
    static void open();
    static bool isOpen();
    static const PrefValue *find(const QString &key);
    static void write(const QString &key, PrefValue value);
    static void remove(const QString &key);
    static QString filePath();

    static void resetForTest();

private:
    static std::map<QString, PrefValue> &values();
    static bool &opened();
    static void load();
    static void save();
};
