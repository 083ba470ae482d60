#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The saved sign-in. Every field is a text; empty means not given.
struct SavedCred {
    QString slug;
    QString storeName;
    QString userName;
    QString password;
    QString secretKey;

    bool isUsable() const { return !slug.isEmpty() && !userName.isEmpty(); }
    // Compact JSON text with the five keys in their fixed order.
    QByteArray toJson() const;
    // Each key matches a member whose name is the same without regard to case;
    // a missing or null member gives "", any other value its text form.
    static SavedCred fromJson(const QJsonObject &object);

    bool operator==(const SavedCred &) const = default;
};
