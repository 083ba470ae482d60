/*
 * Reads headers, cookies, JSON and form fields out of the raw request on demand. Nothing is
 * cached, so each call parses the stored bytes again.
 */
#include "Request.h"

#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <cctype>

namespace fake {

namespace {

bool sameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

QString formDecode(QByteArray part)
{
    // Must come before percent decoding, or a real plus sent as "%2B" would turn into a blank.
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

}

std::optional<std::string> Request::header(const std::string &name) const
{
    for (const auto &[key, value] : headers)
        if (sameName(key, name))
            return value;
    return std::nullopt;
}

std::optional<std::string> Request::cookie(const std::string &name) const
{
    const auto all = header("Cookie");
    if (!all)
        return std::nullopt;
    for (const QByteArray &piece : QByteArray::fromStdString(*all).split(';')) {
        const QByteArray p = piece.trimmed();
        const qsizetype eq = p.indexOf('=');
        // Cookie names are compared with case, unlike header names. The value may itself contain
        // "=".
        if (eq > 0 && p.left(eq).toStdString() == name)
            return p.mid(eq + 1).toStdString();
    }
    return std::nullopt;
}

// An empty, malformed or non-object body gives an empty object.
QJsonObject Request::json() const { return QJsonDocument::fromJson(bodyBytes()).object(); }

QList<std::pair<QString, QString>> Request::form() const
{
    QList<std::pair<QString, QString>> fields;
    if (body.empty())
        return fields;
    // Splitting before decoding keeps an encoded "&" or "=" inside its value.
    for (const QByteArray &part : bodyBytes().split('&')) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            fields.append({formDecode(part), QString()});
        else
            fields.append({formDecode(part.left(eq)), formDecode(part.mid(eq + 1))});
    }
    return fields;
}

QString Request::field(const QString &name) const
{
    // The first field of that name wins; a missing field and an empty one look alike.
    for (const auto &[key, value] : form())
        if (key == name)
            return value;
    return {};
}

}
