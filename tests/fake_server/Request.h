#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fake {

// A request as the fake server received it: nothing decoded, nothing dropped.
struct Request {
    std::string method;
    std::string target; // path and query as sent
    std::string path;   // without the query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;   // the exact bytes

    // The first header of that name (case ignored), or nothing.
    std::optional<std::string> header(const std::string &name) const;
    // The value of one cookie of the "cookie" header, or nothing.
    std::optional<std::string> cookie(const std::string &name) const;
    QByteArray bodyBytes() const { return QByteArray::fromStdString(body); }
    QJsonObject json() const;
    // Form fields decoded ("+" as a blank), in body order.
    QList<std::pair<QString, QString>> form() const;
    QString field(const QString &name) const;
};

}
