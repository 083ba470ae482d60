#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <optional>

// The application's small persistent settings: texts, flags and whole numbers.
class Settings {
public:
    static QCoro::Task<> init();
    static bool isInitialised();

    static QString str(const QString &key, const QString &fallback = QString());
    static std::optional<QString> strN(const QString &key);
    static bool flag(const QString &key, bool fallback = false);
    static qint64 integer(const QString &key, qint64 fallback = 0);
    static bool contains(const QString &key);

    // Accepts a text, a flag or a whole number; anything else is an ArgumentError.
    static void put(const QString &key, const QVariant &value);
    static QCoro::Task<> removeKey(QString key);
    // No value removes the key.
    static QCoro::Task<> set(QString key, std::optional<QVariant> value);
    static QCoro::Task<std::optional<QString>> getString(QString key);

    static void resetForTest();

private:
    static bool &ready();
    static void requireInit();
};
