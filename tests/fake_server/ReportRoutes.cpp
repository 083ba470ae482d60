/*
 * Lists the company's print designs, renders documents and account queries as small HTML pages,
 * and answers the message sending calls. The printing handlers look up a design in "Reports" by
 * "Rid", build an escaped body of their own and pass both to page(), which adds the title and the
 * sheet size. Everything here reads the company without changing it. The listing of designs by
 * type and the query report take their parameters from form fields, the other two report routes
 * from the URL.
 */
#include "RouteKit.h"
#include "Routes.h"

#include <QHash>
#include <QJsonDocument>
#include <QSize>

namespace fake {

namespace {

using namespace kit;

Answer printReports(Call &call)
{
    const qint64 tp = num(call.request, "tp");
    const QJsonObject &company = call.company();
    QJsonArray list;
    // Stays 0 when no design of this type is marked as default; if several are, the last one in
    // the list wins.
    qint64 adopted = 0;
    for (const auto &e : company.value("Reports").toArray()) {
        QJsonObject design = e.toObject();
        if (design.value("Tp").toInteger() != tp)
            continue;
        if (design.value("IsDefault").toBool())
            adopted = design.value("Rid").toInteger();
        // Works on a copy, so the stored design keeps its "Tp" for the next request.
        design.remove("Tp");
        list.append(design);
    }
    const QJsonObject scalars{{"CompanyName", company.value("Name")}, {"CompanyNameEn", company.value("NameEn")},
                              {"VatNo", company.value("VatNo")}, {"Phone", "0112345678"},
                              {"Address", QString::fromUtf8("الرياض - طريق الملك عبدالعزيز")},
                              {"seller.Name", company.value("Name")}, {"seller.Vat", company.value("VatNo")},
                              {"curr.Name", QString::fromUtf8("ريال")}, {"curr.Sub", QString::fromUtf8("هللة")},
                              {"curr.SubCnt", 2}};
    return ok({{"List", list}, {"Adopted", adopted}, {"Scalars", scalars}});
}

// Knows one report code, LEDGER, and answers any other with an empty list instead of a refusal.
// The matching designs are those whose "Tp" is 0 or absent, and their default mark is sent as 1 or
// 0 rather than as a boolean.
Answer reportList(Call &call)
{
    if (query(call.request, "rtcode") != "LEDGER")
        return ok({{"List", QJsonArray{}}});
    QJsonArray list;
    for (const auto &e : call.company().value("Reports").toArray()) {
        const QJsonObject design = e.toObject();
        if (design.value("Tp").toInt() == 0)
            list.append(QJsonObject{{"RID", design.value("Rid")}, {"RName", design.value("Name")},
                                    {"IsDefault", design.value("IsDefault").toBool() ? 1 : 0}});
    }
    return ok({{"List", list}});
}

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// The design's sheet: "A4", "A5", a roll ("80MM", "58MM") or "<width>x<height>" in millimetres.
QString sheetRule(const QJsonObject &design)
{
    const QString paper = design.value("PaperSize").toString().toUpper();
    // A height of 0 marks a roll, which has a width but no fixed length.
    const QHash<QString, QSize> named{{"A4", {210, 297}}, {"A5", {148, 210}}, {"80MM", {80, 0}}, {"58MM", {58, 0}}};
    // An unknown or malformed size falls back to A4.
    QSize size = named.value(paper, {210, 297});
    const QStringList sides = paper.split(QLatin1Char('X'));
    // The text was upper-cased above, so splitting at "X" accepts "100x150" as well as "100X150";
    // both give a sheet 100 mm wide and 150 mm high. Both sides must be positive whole numbers, or
    // the fallback stays.
    if (!named.contains(paper) && sides.size() == 2 && sides[0].toInt() > 0 && sides[1].toInt() > 0)
        size = {sides[0].toInt(), sides[1].toInt()};
    // A roll grows with its text.
    const QString height = size.height() == 0 ? QStringLiteral("min-height:40mm")
                                              : QStringLiteral("height:%1mm").arg(size.height());
    // "80MM" ends up as width:80mm with min-height:40mm, and "A5" as width:148mm with
    // height:210mm.
    return QStringLiteral(".page{width:%1mm;%2;padding:2mm;box-sizing:border-box;margin:0 auto;background:#fff}")
        .arg(size.width())
        .arg(height);
}

// One sheet of the design, as the company's own renderer writes its pages.
Answer page(const QJsonObject &design, const QString &body)
{
    // The title is escaped here, but the body is inserted as it stands, so callers must escape the
    // text they put into it.
    const QString title = escaped(design.value("Name").toString());
    // Passing the three values in a single arg() call fills the places in one pass. Chained calls
    // would also replace a "%2" that happens to occur inside the title or the body.
    return Answer::html(QStringLiteral("<!DOCTYPE html><html dir=\"rtl\" lang=\"ar\"><head><meta charset=\"utf-8\">"
                                       "<title>%1</title><style>%2</style></head>"
                                       "<body><div class=\"page\"><h1>%1</h1>%3</div></body></html>")
                            .arg(title, sheetRule(design), body)
                            .toStdString());
}

// Both ids come from the URL's query, not from the form. A missing or unreadable id becomes 0 and
// ends in the 404 page unless a record carries that id.
Answer printDocument(Call &call)
{
    const QJsonObject &company = call.company();
    const auto design = find(company, "Reports", "Rid", query(call.request, "rid").toLongLong());
    const auto doc = find(company, "Documents", "Id", query(call.request, "iid").toLongLong());
    if (!design || !doc)
        return Answer::withStatus(404, "<html><body>document not found</body></html>");
    QString rows;
    // Invoices keep their lines in "MatsLS" and vouchers in "Lines"; the second is used when the
    // first is empty or absent, so one handler prints both.
    for (const auto &l : doc->value("MatsLS").toArray().isEmpty() ? doc->value("Lines").toArray()
                                                                    : doc->value("MatsLS").toArray()) {
        const QJsonObject line = l.toObject();
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(escaped(line.value("GetANa").toString()), QString::number(line.value("GetQuant").toDouble()),
                         amountText(line.value("GetTotal").toDouble()));
    }
    return page(*design,
                QStringLiteral("<p>%1 %2 — %3</p><table>%4</table><p>%5</p>")
                    .arg(escaped(company.value("Name").toString()), escaped(doc->value("GetINum").toString()),
                         escaped(dateOf(*doc)), rows, amountText(netOf(*doc))));
}

// The report's parameters arrive as JSON text inside the form field "payload". An unknown design,
// text that does not parse, or JSON that is not an object gives a 400 page. The accounts are
// echoed as list entries, and no ledger figures are worked out.
Answer printQuery(Call &call)
{
    const auto design = find(call.company(), "Reports", "Rid", num(call.request, "rid"));
    QJsonParseError error{};
    const QJsonDocument payload = QJsonDocument::fromJson(call.request.field("payload").toUtf8(), &error);
    if (!design || error.error != QJsonParseError::NoError || !payload.isObject())
        return Answer::withStatus(400, "<html><body>bad report request</body></html>");
    const QJsonObject in = payload.object();
    QString accounts;
    // Account ids go through toInteger(), so they need no escaping; an entry that is not a whole
    // number prints as 0.
    for (const auto &aid : in.value("Aids").toArray())
        accounts += QStringLiteral("<li>%1</li>").arg(aid.toInteger());
    return page(*design, QStringLiteral("<p>%1 — %2</p><ul>%3</ul>")
                                                       .arg(escaped(in.value("FromDate").toString()),
                                                            escaped(in.value("ToDate").toString()), accounts));
}

// Checks that the recipient is not blank and reports success; no message leaves the server and the
// text is not looked at.
Answer waSendText(Call &call)
{
    const QJsonObject in = call.request.json();
    if (in.value("to").toString().trimmed().isEmpty())
        return Answer::refusal("رقم الجوال غير صحيح");
    return ok({{"Message", QString::fromUtf8("تم الإرسال")}});
}

// Serves both the WhatsApp and the Telegram route. It confirms that the document exists and
// reports success without sending or recording anything.
Answer sendInvoice(Call &call)
{
    const QJsonObject in = call.request.json();
    const auto doc = find(call.company(), "Documents", "Id", in.value("iid").toInteger());
    if (!doc)
        return Answer::refusal("المستند غير موجود");
    return ok({{"Message", QString::fromUtf8("تم الإرسال")}});
}

}

void installReportRoutes(Server &server)
{
    server.route("Mobile/PrintReports", Access::Session, printReports);
    server.route("Reports/List", Access::Session, reportList);
    server.route("Reports/Print", Access::Session, printDocument);
    server.route("Reports/PrintQuery", Access::Session, printQuery);
    server.route("Accounts/WaSendText", Access::Session, waSendText);
    server.route("Documents/WaSendInvoice", Access::Session, sendInvoice);
    server.route("Documents/TgSendInvoice", Access::Session, sendInvoice);
}

}
