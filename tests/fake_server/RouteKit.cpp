/*
 * Shared helpers for the route handlers: reading request values, building JSON answers, and
 * searching and changing the lists inside a company's JSON object. The list functions take the
 * list's name and its key field, so one set serves items, documents and reports alike. QJson
 * values are copied on reading, which is why find() gives a detached record and changes return
 * through replace() or append(). The rest derives prices, balances, dates and carton rows from the
 * stored records.
 */
#include "RouteKit.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace fake::kit {

Answer reply(const QJsonObject &o) { return Answer::json(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString()); }

Answer ok(const QJsonObject &more)
{
    QJsonObject o = more;
    // Set last, so an "ok" in the given fields is overwritten.
    o["ok"] = true;
    return reply(o);
}

QString langOf(const Request &request)
{
    // A missing cookie or any language other than "en" and "fr" counts as Arabic.
    const QString lang = QString::fromStdString(request.cookie("ow-lang").value_or("ar"));
    return lang == "en" || lang == "fr" ? lang : QStringLiteral("ar");
}

bool arabic(const Request &request) { return langOf(request) == "ar"; }

// A missing field or text that is not a whole number gives 0, which handlers cannot tell from a
// sent 0.
qint64 num(const Request &request, const char *name) { return request.field(name).trimmed().toLongLong(); }

double money(double value) { return std::round(value * 100.0) / 100.0; }

QString amountText(double value) { return QLocale::c().toString(money(value), 'f', 2); }

std::optional<QJsonObject> find(const QJsonObject &company, const char *listKey, const char *key, qint64 id)
{
    for (const auto &e : company.value(listKey).toArray())
        if (e.toObject().value(key).toInteger() == id)
            return e.toObject();
    return std::nullopt;
}

// Changes the first match and keeps its position. False means no element had the id, and the
// company is then unchanged.
bool replace(QJsonObject &company, const char *listKey, const char *key, qint64 id, const QJsonObject &updated)
{
    QJsonArray list = company.value(listKey).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(key).toInteger() == id) {
            list[i] = updated;
            // The array is a copy, so the change takes effect only once it is stored back.
            company[listKey] = list;
            return true;
        }
    }
    return false;
}

void append(QJsonObject &company, const char *listKey, const QJsonObject &element)
{
    QJsonArray list = company.value(listKey).toArray();
    list.append(element);
    company[listKey] = list;
}

// Goes one past the highest id, not by the length of the list, so gaps cause no clash. An empty
// list gives the first id.
qint64 nextId(const QJsonObject &company, const char *listKey, const char *key, qint64 first)
{
    qint64 next = first;
    for (const auto &e : company.value(listKey).toArray())
        next = std::max(next, e.toObject().value(key).toInteger() + 1);
    return next;
}

double balanceIn(const QJsonObject &item, qint64 warehouseId)
{
    // With 100 in the main store, warehouse 2 shows floor(100 / 3) = 33 and warehouse 3 shows 25.
    // A negative main balance shows as is for warehouse 1 and below, but as 0 in the others.
    const double main = item.value("Balance").toDouble();
    // The vans carry a share of what the main store holds.
    return warehouseId <= 1 ? main : std::max(0.0, std::floor(main / double(warehouseId + 1)));
}

// List 2 takes 8 percent off and list 3 takes 4 percent, so a price of 10 becomes 9.20 or 9.60.
// Any other list gets the stored price unrounded.
double priceIn(const QJsonObject &item, qint64 priceList)
{
    const double price = item.value("Price").toDouble();
    if (priceList == 2)
        return money(price * 0.92);
    if (priceList == 3)
        return money(price * 0.96);
    return price;
}

QJsonObject posItem(const QJsonObject &item, qint64 warehouseId, bool withBalance)
{
    const double price = item.value("Price").toDouble();
    return {
        {"GetMID", item.value("Id")},
        {"GetUID", item.value("UnitId")},
        {"GetClassTax", item.value("TaxRate").toDouble() > 0 ? 1 : 0},
        {"GetNum", item.value("Barcode")},
        {"GetCode", item.value("Code")},
        {"GetANa", item.value("Name")},
        {"GetENa", item.value("NameEn")},
        {"GetUnitName", item.value("Unit")},
        {"GetFoto", QJsonValue::Null},
        {"GetPrice", price},
        {"GetSalePrice", price},
        {"GetMatBalance", withBalance ? balanceIn(item, warehouseId) : 0.0},
        {"GetTaxRateLn", item.value("TaxRate")},
        {"GetCu", item.value("Factor")},
        {"GetUnit", 1},
    };
}

// An item already sold by a larger factor gets no carton row on top.
bool hasCarton(const QJsonObject &item) { return item.value("Factor").toInt() == 1; }

QString cartonCode(const QJsonObject &item) { return "1" + item.value("Barcode").toString(); }

QString cartonName() { return QString::fromUtf8("كرتون"); }

// Twelve pieces less 3 percent: a piece price of 10 gives 10 * 12 * 0.97 = 116.40.
double cartonPrice(const QJsonObject &item) { return money(item.value("Price").toDouble() * 12 * 0.97); }

std::optional<QJsonObject> cartonItem(const QJsonObject &item, qint64 warehouseId, bool withBalance)
{
    if (!hasCarton(item))
        return std::nullopt;
    // Starts from the single piece row and overrides the unit, factor, prices and barcode. The
    // balance is left as it is, so it still counts pieces, not cartons.
    QJsonObject carton = posItem(item, warehouseId, withBalance);
    carton["GetUID"] = 2;
    carton["GetUnitName"] = cartonName();
    carton["GetCu"] = 12;
    carton["GetUnit"] = 2;
    carton["GetPrice"] = cartonPrice(item);
    carton["GetSalePrice"] = carton["GetPrice"];
    carton["GetNum"] = cartonCode(item);
    return carton;
}

bool matches(const QStringList &texts, const QString &term)
{
    // The separator character keeps a word from matching across the end of one text and the start
    // of the next. Each word of the term must occur somewhere, in any order; a blank term matches
    // everything.
    const QString all = texts.join(QChar(1)).toLower();
    for (const QString &word : term.toLower().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        if (!all.contains(word))
            return false;
    return true;
}

double netOf(const QJsonObject &document)
{
    // A net total that is absent or zero falls back to "GetTotal".
    const double net = document.value("GetTotalNet").toDouble();
    return net != 0 ? net : document.value("GetTotal").toDouble();
}

QString typeName(qint64 tp)
{
    switch (tp) {
    case 7: return QString::fromUtf8("سند قبض");
    case 8: return QString::fromUtf8("سند صرف");
    case 22: return QString::fromUtf8("فاتورة مبيعات");
    case 23: return QString::fromUtf8("مرتجع مبيعات");
    case 31: return QString::fromUtf8("مناقلة مخزنية");
    case 37: return QString::fromUtf8("طلب مبيعات");
    default: return QString::number(tp);
    }
}

QString dateOf(const QJsonObject &document)
{
    // Vouchers, types 7 and 8, keep their date in another field than the other documents.
    const qint64 tp = document.value("GetTp").toInteger();
    return document.value(tp == 7 || tp == 8 ? "GetPDate" : "GetIDate").toString();
}

std::vector<QJsonObject> documentsIn(const QJsonObject &company, const QString &from, const QString &to)
{
    std::vector<QJsonObject> out;
    for (const auto &e : company.value("Documents").toArray()) {
        const QJsonObject d = e.toObject();
        // Dates are compared as text, which needs year-month-day order with leading zeros. Cutting
        // to 10 characters drops a time part, so "2026-01-31T09:00" still falls within a range
        // ending on "2026-01-31".
        const QString day = dateOf(d).left(10);
        if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to) || d.value("Deleted").toBool())
            continue;
        out.push_back(d);
    }
    return out;
}

}

#include <QUrlQuery>

namespace fake::kit {

QString query(const Request &request, const char *name)
{
    // Reads from the URL as sent, while num() reads the form body; a parameter sent the other way
    // is not found.
    const auto mark = request.target.find('?');
    if (mark == std::string::npos)
        return {};
    return QUrlQuery(QString::fromStdString(request.target.substr(mark + 1))).queryItemValue(name, QUrl::FullyDecoded);
}

}
