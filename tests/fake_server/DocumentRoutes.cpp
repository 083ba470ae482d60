/*
 * Answers the requests that number, save, post and look up documents, working directly on the JSON
 * lists of the call's company. A client can ask for the book's defaults and the next free number,
 * then save; saving appends to "Documents" and, for types 22 and 23, moves the balances in
 * "Items". Posting, the source invoice list and the return rows then read those same stored
 * documents back by "Id". Records come out of the lists as copies, so each handler that changes
 * one has to write it back with replace().
 */
#include "RouteKit.h"
#include "Routes.h"

namespace fake {

namespace {

using namespace kit;

// Both keys must match, since the same type can appear under several "Prop" values. The first
// match wins and is handed back as a copy.
std::optional<QJsonObject> bookOf(const QJsonObject &company, qint64 tp, qint64 prop)
{
    for (const auto &e : company.value("Books").toArray())
        if (e.toObject().value("Tp").toInteger() == tp && e.toObject().value("Prop").toInteger() == prop)
            return e.toObject();
    return std::nullopt;
}

Answer bookDefaults(Call &call)
{
    const qint64 tp = num(call.request, "tp"), prop = num(call.request, "prop");
    const auto book = bookOf(call.company(), tp, prop);
    if (!book)
        return Answer::refusal("الدفتر غير موجود");
    // Types 22, 23 and 37 share the tax and "Opt7" values of a sale, while "Opt4" and "WaSend"
    // single out one type each. For type 23 this gives TaxId 1, Opt7 0x2000, Opt4 0x8000000 and
    // WaSend 0.
    const bool sale = tp == 22 || tp == 23 || tp == 37;
    return ok({{"Book", QJsonObject{{"Tp", tp},
                                    {"Book", "A"},
                                    {"Name", book->value("Name")},
                                    {"Wid", prop == 12 ? 2 : 1},
                                    {"BranchId", 1},
                                    {"TaxId", sale ? 1 : 0},
                                    {"AidSale", 4101},
                                    {"AidDis", 4201},
                                    {"AidBox", 1101},
                                    {"Fld2", 2},
                                    {"Opt1", 0},
                                    {"Opt4", tp == 23 ? 0x8000000 : 0},
                                    {"Opt5", 0},
                                    {"Opt7", sale ? 0x2000 : 0x400},
                                    {"TgSend", 0},
                                    {"WaSend", tp == 22 ? 1 : 0},
                                    {"RateBase", 0},
                                    {"MainCode", "SAR"},
                                    {"MainName", QString::fromUtf8("ريال سعودي")},
                                    {"MainRate", 1.0},
                                    {"RateRef", 0.0},
                                    {"RatePct", 0.0}}}});
}

qint64 highestNumber(const QJsonObject &company, qint64 tp, qint64 prop)
{
    // The floor of 1000 makes the first number of an empty book 1001. Numbers are stored as text,
    // and one that does not parse counts as 0, so it cannot raise the maximum. Each type and
    // "Prop" pair has its own sequence.
    qint64 high = 1000;
    for (const auto &e : company.value("Documents").toArray()) {
        const QJsonObject d = e.toObject();
        if (d.value("GetTp").toInteger() == tp && d.value("GetPropID").toInteger() == prop)
            high = std::max(high, d.value("GetINum").toString().toLongLong());
    }
    return high;
}

// Suggests a number without reserving it: asking twice with no save in between gives the same
// answer. With 1001 and 1007 stored for the pair it returns 1008, leaving the gap unfilled.
Answer maxNum(Call &call)
{
    const qint64 tp = num(call.request, "tp"), prop = num(call.request, "prop");
    return ok({{"Number", QString::number(highestNumber(call.company(), tp, prop) + 1)}});
}

// Keeps the document as sent, numbered when it came without a number.
Answer saveDocument(Call &call, const char *linesKey)
{
    QJsonObject doc = call.request.json();
    // This check comes before any write, so a refused document leaves the company untouched. A
    // body that is not a JSON object reads as an empty one and is refused here too.
    if (doc.value(linesKey).toArray().isEmpty())
        return Answer::refusal("لا توجد أسطر في المستند");
    QJsonObject &company = call.company();
    const qint64 tp = doc.value("GetTp").toInteger(), prop = doc.value("GetPropID").toInteger();
    const QString number = doc.value("GetINum").toString().trimmed();
    // A lone dash counts as no number, just like a blank. Any other number is stored exactly as
    // the client sent it.
    if (number.isEmpty() || number == QString::fromUtf8("—"))
        doc["GetINum"] = QString::number(highestNumber(company, tp, prop) + 1);
    // Ids run in one sequence over documents of every type, starting at 5001, so a later lookup by
    // "Id" alone finds the right one.
    const qint64 id = nextId(company, "Documents", "Id", 5001);
    doc["Id"] = id;
    const double net = netOf(doc);
    // "GetHowBill" 2 leaves the whole net amount open; any other value stores the document as
    // fully settled with 0.
    doc["Remaining"] = doc.value("GetHowBill").toInt() == 2 ? net : 0.0;
    append(company, "Documents", doc);
    if (tp == 22 || tp == 23) {
        // A sale takes from the shelf, a return puts back.
        const double sign = tp == 22 ? -1 : 1;
        // The quantity is converted to base units by "GetCu", with a missing or zero factor
        // counting as 1. Selling 3 of a unit with factor 12 changes the balance by -1 * 3 * 12 =
        // -36, and returning them adds 36. The item is fetched anew for each line, so two lines of
        // the same item add up.
        for (const auto &l : doc.value("MatsLS").toArray()) {
            const QJsonObject line = l.toObject();
            const qint64 mid = line.value("GetMID").toInteger();
            auto item = find(company, "Items", "Id", mid);
            // A line whose item is unknown stays in the saved document but moves no stock.
            if (!item)
                continue;
            (*item)["Balance"] = item->value("Balance").toDouble()
                + sign * line.value("GetQuant").toDouble() * std::max(1.0, line.value("GetCu").toDouble());
            replace(company, "Items", "Id", mid, *item);
        }
    }
    return ok({{"Id", id}, {"Message", QString::fromUtf8("تم الحفظ")}});
}

Answer saveInvoice(Call &call) { return saveDocument(call, "MatsLS"); }
Answer saveTakePay(Call &call) { return saveDocument(call, "Lines"); }

// The type has to match as well as the id, so an id belonging to another kind of document is
// refused as if it did not exist. A second posting is refused, which keeps the first "PostDate".
Answer postTakePay(Call &call)
{
    const qint64 pid = num(call.request, "pid");
    auto doc = find(call.company(), "Documents", "Id", pid);
    if (!doc || doc->value("GetTp").toInteger() != num(call.request, "tp"))
        return Answer::refusal("السند غير موجود");
    if (doc->value("Posted").toBool())
        return Answer::refusal("السند مرحل مسبقا");
    (*doc)["Posted"] = true;
    (*doc)["PostDate"] = call.request.field("date");
    // The found document is a copy; without this the posted mark would be lost when the handler
    // returns.
    replace(call.company(), "Documents", "Id", pid, *doc);
    return ok({{"Message", QJsonValue()}});
}

// Stores the count as sent under a new id, counting from 1. Item balances are not adjusted by it.
Answer stockCountSave(Call &call)
{
    QJsonObject count = call.request.json();
    QJsonObject &company = call.company();
    const qint64 id = nextId(company, "StockCounts", "Id", 1);
    count["Id"] = id;
    append(company, "StockCounts", count);
    return ok({{"Id", id}, {"Message", QString::fromUtf8("تم الحفظ")}});
}

Answer sourceInvoices(Call &call)
{
    const qint64 aid = num(call.request, "aid");
    QJsonArray invoices;
    // Empty bounds switch the date filter off, while documentsIn() still drops the deleted
    // documents.
    for (const QJsonObject &d : documentsIn(call.company(), {}, {})) {
        // An "aid" that is missing, zero or negative lists the sales of all customers.
        if (d.value("GetTp").toInt() != 22 || (aid > 0 && d.value("GetCSAID").toInteger() != aid))
            continue;
        // A sale without a customer account is reported against account 1101, the same one
        // bookDefaults() gives as "AidBox".
        invoices.append(QJsonObject{{"IID", d.value("Id")},
                                    {"AIDdebt", d.value("GetCSAID").toInteger() > 0 ? d.value("GetCSAID") : QJsonValue(1101)},
                                    {"HowBill", d.value("GetHowBill")},
                                    {"INum", d.value("GetINum")},
                                    {"IDate", d.value("GetIDate")},
                                    {"CSName", d.value("GetCSName")},
                                    {"Total", netOf(d)}});
    }
    return ok({{"Invoices", invoices}});
}

// Builds the lines of a return from a stored invoice: names, unit and codes come from the item as
// it is now, price, quantity and factor from the invoice line. When the item is gone, the line's
// own name is used and the other item fields are null. An unknown invoice gives an empty list, not
// a refusal.
Answer returnRows(Call &call)
{
    const auto doc = find(call.company(), "Documents", "Id", num(call.request, "iid"));
    QJsonArray lines;
    if (doc)
        for (const auto &l : doc->value("MatsLS").toArray()) {
            const QJsonObject line = l.toObject();
            const auto item = find(call.company(), "Items", "Id", line.value("GetMID").toInteger());
            lines.append(QJsonObject{{"GetMID", line.value("GetMID")},
                                     {"GetUID", line.value("GetUID")},
                                     {"GetANa", item ? item->value("Name") : line.value("GetANa")},
                                     {"GetENa", item ? item->value("NameEn") : QJsonValue()},
                                     {"GetUANa", item ? item->value("Unit") : QJsonValue()},
                                     {"GetCode", item ? item->value("Code") : QJsonValue()},
                                     {"GetNum", item ? item->value("Barcode") : QJsonValue()},
                                     {"GetPrice", line.value("GetPrice")},
                                     {"GetQuant", line.value("GetQuant")},
                                     {"GetCu", line.value("GetCu")},
                                     {"GetUnit", line.value("GetUnit")}});
        }
    return ok({{"Lines", lines}});
}

}

void installDocumentRoutes(Server &server)
{
    server.route("Mobile/BookDefaults", Access::Session, bookDefaults);
    server.route("Documents/GetMaxNumInvoice", Access::Session, maxNum);
    // Vouchers and invoices can share this handler because the type and "Prop" in the request pick
    // the sequence.
    server.route("Documents/GetMaxNumTakePay", Access::Session, maxNum);
    server.route("Documents/SaveDataInvoice", Access::Session, saveInvoice);
    server.route("Documents/SaveDataTakePay", Access::Session, saveTakePay);
    server.route("Documents/PostTakePay", Access::Session, postTakePay);
    server.route("Mobile/StockCountSave", Access::Session, stockCountSave);
    server.route("Documents/SourceInvoices", Access::Session, sourceInvoices);
    server.route("Documents/ReturnRows", Access::Session, returnRows);
}

}
