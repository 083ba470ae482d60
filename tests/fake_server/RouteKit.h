#pragma once

#include "Answer.h"
#include "Server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace fake {

// Small pieces the route families share.
namespace kit {

Answer reply(const QJsonObject &o);
Answer ok(const QJsonObject &more = {});

// The interface language the client sent in its "ow-lang" cookie; "ar" without one.
QString langOf(const Request &request);
bool arabic(const Request &request);
// A form field read as a whole number; 0 when absent or not a number.
qint64 num(const Request &request, const char *name);

double money(double value);
// "1,234.50", as the server formats amounts for statements.
QString amountText(double value);

// The first element of the company's list under listKey whose key holds the id.
std::optional<QJsonObject> find(const QJsonObject &company, const char *listKey, const char *key, qint64 id);
// Replaces the first element whose key holds the id; false when there is none.
bool replace(QJsonObject &company, const char *listKey, const char *key, qint64 id, const QJsonObject &updated);
void append(QJsonObject &company, const char *listKey, const QJsonObject &element);
// One above the highest id under the key in the list, at least `first`.
qint64 nextId(const QJsonObject &company, const char *listKey, const char *key, qint64 first);

// An item of the company in the shape of a catalogue row, in its own unit.
QJsonObject posItem(const QJsonObject &item, qint64 warehouseId, bool withBalance);
// The same item in its carton of 12, for items sold by the piece; nothing for the others.
std::optional<QJsonObject> cartonItem(const QJsonObject &item, qint64 warehouseId, bool withBalance);
bool hasCarton(const QJsonObject &item);
QString cartonCode(const QJsonObject &item);
QString cartonName();
double cartonPrice(const QJsonObject &item);
double balanceIn(const QJsonObject &item, qint64 warehouseId);
double priceIn(const QJsonObject &item, qint64 priceList);
// Text contains every blank-separated word of the term, case aside.
bool matches(const QStringList &texts, const QString &term);

// A document's net amount and its kind's name.
double netOf(const QJsonObject &document);
QString typeName(qint64 tp);
// The document's date as its kind sends it: vouchers in "GetPDate", the others in "GetIDate".
QString dateOf(const QJsonObject &document);
// Documents of the company whose date lies within [from, to] (day texts; empty means open).
std::vector<QJsonObject> documentsIn(const QJsonObject &company, const QString &from, const QString &to);

}

}

namespace fake::kit {

// A parameter of the request's query, decoded; empty when absent.
QString query(const Request &request, const char *name);

}
