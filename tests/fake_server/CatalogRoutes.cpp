#include "RouteKit.h"
#include "Routes.h"

namespace fake {

namespace {

using namespace kit;

// A 1x1 picture: enough for a tile to show something.
const char *const tinyPng = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

QJsonArray itemsOf(Call &call) { return call.company().value("Items").toArray(); }

QStringList searchTexts(const QJsonObject &item)
{
    return {item.value("Name").toString(), item.value("NameEn").toString(), item.value("Code").toString(),
            item.value("Barcode").toString()};
}

Answer posCatalog(Call &call)
{
    const Request &r = call.request;
    const QString term = r.field("term").trimmed();
    const qint64 cat = num(r, "cat"), wid = num(r, "wid"), skip = num(r, "skip");
    const qint64 take = num(r, "take") > 0 ? num(r, "take") : 1000;
    const bool withBalance = num(r, "noBal") == 0;
    QJsonArray page;
    qint64 seen = 0;
    for (const auto &e : itemsOf(call)) {
        const QJsonObject item = e.toObject();
        if ((cat > 0 && item.value("CatId").toInteger() != cat) || !matches(searchTexts(item), term))
            continue;
        if (seen++ < skip)
            continue;
        if (page.size() >= take)
            break;
        QJsonObject row = posItem(item, wid, withBalance);
        if (r.field("noImg") != "1" && item.value("Id").toInteger() % 5 == 0)
            row["GetFoto"] = tinyPng;
        page.append(row);
    }
    return ok({{"Items", page}});
}

Answer itemCats(Call &call)
{
    QJsonArray rows;
    for (const auto &e : itemsOf(call))
        rows.append(QJsonObject{{"M", e.toObject().value("Id")}, {"C", e.toObject().value("CatId")}});
    return ok({{"Rows", rows}});
}

Answer categories(Call &call)
{
    QJsonArray cats;
    for (const auto &e : call.company().value("Categories").toArray()) {
        const QJsonObject c = e.toObject();
        cats.append(QJsonObject{{"Id", QString::number(c.value("Id").toInt())},
                                {"Name", arabic(call.request) ? c.value("Name") : c.value("NameEn")}});
    }
    return ok({{"Cats", cats}});
}

QJsonObject unitCodesOf(const QJsonObject &item)
{
    const double price = item.value("Price").toDouble();
    QJsonArray codes{QJsonObject{{"C", item.value("Barcode")}, {"K", 0}, {"N", 1}, {"U", 0}, {"UN", item.value("Unit")},
                                 {"R", 1}, {"P", price}, {"Q", 1}}};
    const auto carton = cartonItem(item, 1, false);
    if (carton)
        codes.append(QJsonObject{{"C", carton->value("GetNum")}, {"K", 0}, {"N", 2}, {"U", 2},
                                 {"UN", carton->value("GetUnitName")}, {"R", 12}, {"P", carton->value("GetPrice")},
                                 {"Q", 1}});
    return {{"M", item.value("Id")},
            {"U2", carton ? 2 : 0},
            {"U2N", carton ? carton->value("GetUnitName") : QJsonValue()},
            {"C2", carton ? 12.0 : 0.0},
            {"X", codes}};
}

Answer unitCodes(Call &call)
{
    QJsonArray rows;
    for (const auto &e : itemsOf(call))
        rows.append(unitCodesOf(e.toObject()));
    return ok({{"Rows", rows}});
}

Answer unitCodeScan(Call &call)
{
    const QString code = call.request.field("code").trimmed();
    for (const auto &e : itemsOf(call)) {
        const QJsonObject item = e.toObject();
        std::optional<QJsonObject> found;
        if (item.value("Barcode").toString() == code)
            found = posItem(item, 1, true);
        else if (const auto carton = cartonItem(item, 1, true); carton && carton->value("GetNum").toString() == code)
            found = carton;
        if (found) {
            (*found)["GetQuant"] = 1.0;
            return ok({{"Item", *found}});
        }
    }
    return Answer::refusal("الرمز غير معرف");
}

Answer matUnits(Call &call)
{
    const auto item = find(call.company(), "Items", "Id", num(call.request, "mid"));
    if (!item)
        return ok({{"Units", QJsonArray{}}});
    const qint64 list = num(call.request, "prz");
    QJsonArray units{QJsonObject{{"Uid", item->value("UnitId")}, {"Name", item->value("Unit")},
                                 {"Cu", item->value("Factor").toDouble()}, {"Price", priceIn(*item, list)}}};
    if (const auto carton = cartonItem(*item, 1, false))
        units.append(QJsonObject{{"Uid", 2}, {"Name", carton->value("GetUnitName")}, {"Cu", 12.0},
                                 {"Price", money(priceIn(*item, list) * 12 * 0.97)}});
    return ok({{"Units", units}});
}

Answer itemImage(Call &call)
{
    const qint64 mid = num(call.request, "mid");
    const bool has = find(call.company(), "Items", "Id", mid) && mid % 5 == 0;
    return ok({{"Image", has ? QJsonValue(tinyPng) : QJsonValue()}});
}

Answer itemPrices(Call &call)
{
    const qint64 list = num(call.request, "prz");
    QJsonArray rows;
    for (const auto &e : itemsOf(call))
        rows.append(QJsonObject{{"M", e.toObject().value("Id")}, {"P", priceIn(e.toObject(), list)}});
    return ok({{"Rows", rows}});
}

// Prices in dollars for the books that sell by rate.
Answer ratePrices(Call &call)
{
    const qint64 list = num(call.request, "prz");
    QJsonArray rows;
    for (const auto &e : itemsOf(call))
        rows.append(QJsonObject{{"M", e.toObject().value("Id")},
                                {"P", money(priceIn(e.toObject(), list) / 3.75)},
                                {"R", 3.75}});
    return reply({{"Ok", true}, {"Rows", rows}});
}

Answer stockBalances(Call &call)
{
    const QJsonObject in = call.request.json();
    const qint64 wid = in.value("wid").toInteger();
    const QJsonArray mids = in.value("mids").toArray();
    QJsonArray rows;
    for (const auto &e : itemsOf(call)) {
        const QJsonObject item = e.toObject();
        if (!mids.isEmpty() && !mids.contains(item.value("Id")))
            continue;
        rows.append(QJsonObject{{"M", item.value("Id")}, {"B", balanceIn(item, wid)}});
    }
    return ok({{"Rows", rows}});
}

Answer taxData(Call &call)
{
    const QString id = QString::number(num(call.request, "id"));
    for (const auto &e : call.company().value("Taxes").toArray()) {
        const QJsonObject tax = e.toObject();
        if (tax.value("Id").toString() == id)
            return ok({{"Rate", tax.value("Rate")}, {"AccId", tax.value("AccId")}});
    }
    return Answer::refusal("نوع الضريبة غير معروف");
}

Answer catalogStamp(Call &call) { return ok({{"Stamp", call.company().value("CatalogStamp")}}); }

}

void installCatalogRoutes(Server &server)
{
    server.route("Documents/PosCatalog", Access::Session, posCatalog);
    server.route("Mobile/CatalogStamp", Access::Session, catalogStamp);
    server.route("Mobile/ItemCats", Access::Session, itemCats);
    server.route("Mobile/Categories", Access::Session, categories);
    server.route("Mobile/UnitCodes", Access::Session, unitCodes);
    server.route("Documents/UnitCodeScan", Access::Session, unitCodeScan);
    server.route("Documents/MatUnits", Access::Session, matUnits);
    server.route("Mobile/ItemImage", Access::Session, itemImage);
    server.route("Mobile/ItemPrices", Access::Session, itemPrices);
    server.route("Mobile/RatePrices", Access::Session, ratePrices);
    server.route("Mobile/StockBalances", Access::Session, stockBalances);
    server.route("Documents/GetInvTaxData", Access::Session, taxData);
}

}
