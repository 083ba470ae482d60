/*
 * Answers the catalogue requests of the fake server from the JSON of the call's company. Each
 * handler reads its request fields, walks or searches the company's lists and returns an Answer;
 * none of them changes the company or keeps state between calls. The lists are built as JSON
 * objects, except the unit codes, which the add functions append piece by piece to one string.
 * installCatalogRoutes ties the handlers to their paths and requires a session for each.
 */
#include "RouteKit.h"
#include "Routes.h"

#include <QLocale>
#include <string>
#include <utility>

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

// A category of zero or less and an empty term each switch their own test off; with both set, an
// item has to pass both.
bool shown(const QJsonObject &item, qint64 cat, const QString &term)
{
    return (cat <= 0 || item.value("CatId").toInteger() == cat) && (term.isEmpty() || matches(searchTexts(item), term));
}

Answer posCatalog(Call &call)
{
    const Request &r = call.request;
    const QString term = r.field("term").trimmed();
    // A negative skip counts as 0, and a take of zero or less becomes 1000 on the next line.
    const qint64 cat = num(r, "cat"), wid = num(r, "wid"), skip = std::max<qint64>(0, num(r, "skip"));
    const qint64 take = num(r, "take") > 0 ? num(r, "take") : 1000;
    const bool withBalance = num(r, "noBal") == 0;
    const bool withPictures = r.field("noImg") != "1";
    const QJsonArray items = itemsOf(call);
    // Unfiltered, a page is a slice of the list; a filter is matched from the start.
    const bool everyItem = cat <= 0 && term.isEmpty();
    QJsonArray page;
    qint64 seen = 0;
    // A skip past the end is cut to the list's size, so the loop doesn't run and the page comes
    // back empty.
    for (qsizetype at = everyItem ? std::min<qsizetype>(skip, items.size()) : 0;
         at < items.size() && page.size() < take; ++at) {
        const QJsonObject item = items.at(at).toObject();
        // seen counts matches only, since shown is tested first. With skip 2, the matches that
        // find seen at 0 and 1 are passed over and the third is the first on the page.
        if (!everyItem && (!shown(item, cat, term) || seen++ < skip))
            continue;
        QJsonObject row = posItem(item, wid, withBalance);
        // The picture goes to ids that divide by 5, such as 1005. itemImage uses the same rule, so
        // the two have to change together.
        if (withPictures && item.value("Id").toInteger() % 5 == 0)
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
        // The id is sent as text here although the company stores it as a number.
        cats.append(QJsonObject{{"Id", QString::number(c.value("Id").toInt())},
                                {"Name", arabic(call.request) ? c.value("Name") : c.value("NameEn")}});
    }
    return ok({{"Cats", cats}});
}

void addString(std::string &out, const QString &text)
{
    out += '"';
    for (const char c : text.toStdString()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast in the next test matters where char is signed: bytes of Arabic letters
            // would be negative there and be taken for control characters.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QChar('0')).toStdString();
        } else {
            out += c;
        }
    }
    out += '"';
}

void addNumber(std::string &out, double value)
{
    // Gives the fewest digits that read back as the same double, with a point as decimal sign
    // whatever the locale, as JSON needs.
    out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

void addCode(std::string &out, const QString &code, int number, int unit, const QString &unitName, int factor,
             double price)
{
    out += "{\"C\":";
    addString(out, code);
    out += ",\"K\":0,\"N\":" + std::to_string(number) + ",\"U\":" + std::to_string(unit) + ",\"UN\":";
    addString(out, unitName);
    out += ",\"R\":" + std::to_string(factor) + ",\"P\":";
    addNumber(out, price);
    out += ",\"Q\":1}";
}

// An item's codes: its own unit's, and its carton's when it is sold by the piece.
void addUnitCodes(std::string &out, const QJsonObject &item)
{
    // One flag decides the carton fields and the second entry of X, so they stay in step: U2 is 2
    // and C2 is 12 with a carton, and both are 0 with a null U2N without one.
    const bool carton = hasCarton(item);
    out += "{\"M\":" + std::to_string(item.value("Id").toInteger());
    out += carton ? ",\"U2\":2,\"U2N\":" : ",\"U2\":0,\"U2N\":null";
    if (carton)
        addString(out, cartonName());
    out += carton ? ",\"C2\":12,\"X\":[" : ",\"C2\":0,\"X\":[";
    addCode(out, item.value("Barcode").toString(), 1, 0, item.value("Unit").toString(), 1,
            item.value("Price").toDouble());
    if (carton) {
        out += ',';
        addCode(out, cartonCode(item), 2, 2, cartonName(), 12, cartonPrice(item));
    }
    out += "]}";
}

// Written as text: building a JSON object for each of 100,000 items first took seconds.
Answer unitCodes(Call &call)
{
    std::string out = "{\"Rows\":[";
    bool first = true;
    for (const auto &e : itemsOf(call)) {
        // exchange returns true just for the first item, so commas stand between rows and an empty
        // catalogue still gives a valid empty list.
        if (!std::exchange(first, false))
            out += ',';
        addUnitCodes(out, e.toObject());
    }
    out += "],\"ok\":true}";
    return Answer::json(out);
}

// Finds the item for a scanned code. Items are tried in list order, each by its own barcode and
// then by its carton's, and the first hit ends the search; a carton hit answers with the carton as
// the item.
Answer unitCodeScan(Call &call)
{
    const QString code = call.request.field("code").trimmed();
    for (const auto &e : itemsOf(call)) {
        const QJsonObject item = e.toObject();
        std::optional<QJsonObject> found;
        if (item.value("Barcode").toString() == code)
            found = posItem(item, 1, true);
        else if (hasCarton(item) && cartonCode(item) == code)
            found = cartonItem(item, 1, true);
        // The scan stands for one unit, so the quantity is set to 1 whatever posItem or cartonItem
        // put there.
        if (found) {
            (*found)["GetQuant"] = 1.0;
            return ok({{"Item", *found}});
        }
    }
    return Answer::refusal("الرمز غير معرف");
}

Answer matUnits(Call &call)
{
    // An unknown item is no refusal: the answer is ok with an empty list of units.
    const auto item = find(call.company(), "Items", "Id", num(call.request, "mid"));
    if (!item)
        return ok({{"Units", QJsonArray{}}});
    const qint64 list = num(call.request, "prz");
    QJsonArray units{QJsonObject{{"Uid", item->value("UnitId")}, {"Name", item->value("Unit")},
                                 {"Cu", item->value("Factor").toDouble()}, {"Price", priceIn(*item, list)}}};
    // The carton costs twelve pieces less 3 percent: a piece at 4.00 gives 48.00 and then 46.56.
    if (const auto carton = cartonItem(*item, 1, false))
        units.append(QJsonObject{{"Uid", 2}, {"Name", carton->value("GetUnitName")}, {"Cu", 12.0},
                                 {"Price", money(priceIn(*item, list) * 12 * 0.97)}});
    return ok({{"Units", units}});
}

Answer itemImage(Call &call)
{
    const qint64 mid = num(call.request, "mid");
    // An unknown id and an item without a picture look the same to the client: ok with a null
    // Image.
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
    // This answer spells its flag "Ok", unlike the "ok" of unitCodes and the refusals, so it goes
    // through reply with the flag given here. A price of 37.50 is sent as 10.00 with the rate
    // 3.75.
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
        // An empty or absent mids asks for the whole catalogue. The ids are compared as JSON
        // values, so a number in the list matches and the same digits as text do not.
        if (!mids.isEmpty() && !mids.contains(item.value("Id")))
            continue;
        rows.append(QJsonObject{{"M", item.value("Id")}, {"B", balanceIn(item, wid)}});
    }
    return ok({{"Rows", rows}});
}

Answer taxData(Call &call)
{
    // Taxes store their Id as text, so the requested number is turned into text before comparing.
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
