/*
 * Writes the saved sign-in as compact JSON and reads it back. Writing joins the quoted pairs by
 * hand, which fixes their order; reading looks up the same key table without regard to case and
 * turns whatever value it finds into text.
 */
#include "data/SavedCred.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace {

const QString keys[] = {"Slug", "StoreName", "UserName", "Password", "SecretKey"};

QByteArray savedCredQuoted(const QString &text)
{
    // Wrapping the text in an array lets Qt do the escaping; cutting the first and last byte then
    // turns ["a"] into "a".
    const QByteArray list = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

QString numberText(double d)
{
    // Below 2^53 a double holds each whole number exactly, so 5.0 is written as 5 with no
    // exponent; fractions and larger values take the shortest form that reads back the same.
    if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString member(const QJsonObject &object, const QString &key)
{
    const QString wanted = key.toLower();
    // The first match ends the search, so of two names differing only in case the one earlier in
    // the object's order wins.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key().toLower() == wanted)
            return textOf(it.value());
    return {};
}

}

QByteArray SavedCred::toJson() const
{
    // Must stay in the order of the key table, since names and values are paired by index.
    const QString *values[] = {&slug, &storeName, &userName, &password, &secretKey};
    QByteArray out = "{";
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            out += ',';
        out += savedCredQuoted(keys[i]) + ':' + savedCredQuoted(*values[i]);
    }
    return out + '}';
}

SavedCred SavedCred::fromJson(const QJsonObject &object)
{
    return {member(object, keys[0]), member(object, keys[1]), member(object, keys[2]), member(object, keys[3]),
            member(object, keys[4])};
}
