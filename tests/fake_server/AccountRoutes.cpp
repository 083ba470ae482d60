/*
 * Answers account, customer, ledger and summary requests of a fake server from the JSON object
 * that call.company() returns. Each handler reads its input from the request, walks the company's
 * arrays or the documents that documentsIn picks, and wraps the result with ok. The two handlers
 * that can refuse are addCustomer, on a blank name, and stockAccount, on an unknown store.
 * addCustomer alone appends to the company; the others just read it. installAccountRoutes ties the
 * handlers to their paths, each with session access.
 */
#include "RouteKit.h"
#include "Routes.h"

#include <QDate>
#include <map>

namespace fake {

namespace {

using namespace kit;

// A company without a Customers array gives an empty one, so the lists come out empty instead of
// failing.
QJsonArray customersOf(Call &call) { return call.company().value("Customers").toArray(); }

// The texts a search term is matched against. entryAccountList and accountList share it, so the
// same term finds the same customers in both.
QStringList customerTexts(const QJsonObject &c)
{
    return {c.value("Name").toString(), c.value("NameEn").toString(), c.value("No").toString(),
            c.value("Phone").toString()};
}

Answer entryAccountList(Call &call)
{
    const QString term = call.request.field("term").trimmed();
    // Option 3 asks for customers only; the others add the chart of accounts.
    const bool customersOnly = num(call.request, "opt") == 3;
    QJsonArray items;
    if (!customersOnly)
        for (const auto &e : call.company().value("Accounts").toArray()) {
            const QJsonObject a = e.toObject();
            if (matches({a.value("Name").toString(), a.value("No").toString()}, term))
                items.append(a);
        }
    // Accounts above are passed on whole, while customers are cut down to the fields of an account
    // entry and marked with AType 3. They follow the accounts in the same list.
    for (const auto &e : customersOf(call)) {
        const QJsonObject c = e.toObject();
        if (matches(customerTexts(c), term))
            items.append(QJsonObject{{"Aid", c.value("Aid")}, {"No", c.value("No")}, {"Name", c.value("Name")},
                                     {"AType", 3}, {"Balance", c.value("Balance")}});
    }
    return ok({{"Items", items}});
}

Answer accountList(Call &call)
{
    const QString term = call.request.field("term").trimmed();
    QJsonArray items;
    for (const auto &e : customersOf(call)) {
        const QJsonObject c = e.toObject();
        if (!matches(customerTexts(c), term))
            continue;
        const qint64 mid = c.value("Mid").toInteger();
        // An empty Email is sent as null. CreditLimit depends on Mid alone, so that both forms
        // occur: Mid 505 divides by 5 and gives null, Mid 506 gives 5000.
        items.append(QJsonObject{{"Aid", c.value("Aid")},
                                 {"Mid", mid},
                                 {"Code", c.value("No")},
                                 {"Name", c.value("Name")},
                                 {"Phone", c.value("Phone")},
                                 {"Email", c.value("Email").toString().isEmpty() ? QJsonValue() : c.value("Email")},
                                 {"AccBalance", c.value("Balance")},
                                 {"CreditLimit", mid % 5 == 0 ? QJsonValue() : QJsonValue(5000.0)}});
    }
    return ok({{"Items", items}});
}

Answer custSuppList(Call &call)
{
    QJsonArray rows;
    for (const auto &e : customersOf(call)) {
        const QJsonObject c = e.toObject();
        // Mobile, Address and City fall back to their defaults only when the stored value is
        // missing or not a string; a stored empty string stays empty. AccNo joins the group
        // account 1200 to the customer's own, so Aid 12001 becomes "1200-12001". The balance goes
        // out under two names.
        rows.append(QJsonObject{{"Aid", c.value("Aid")},
                                {"Mid", c.value("Mid")},
                                {"No", c.value("No")},
                                {"ArName", c.value("Name")},
                                {"EnName", c.value("NameEn")},
                                {"Phone", c.value("Phone")},
                                {"Mobile", c.value("Mobile").toString(c.value("Phone").toString())},
                                {"Email", c.value("Email")},
                                {"TaxNum", c.value("VatNo")},
                                {"AccNo", QStringLiteral("1200-%1").arg(c.value("Aid").toInteger())},
                                {"Address", c.value("Address").toString(QString::fromUtf8("الرياض"))},
                                {"City", c.value("City").toString(QString::fromUtf8("الرياض"))},
                                {"AccBalance", c.value("Balance")},
                                {"Balance", c.value("Balance")}});
    }
    return ok({{"Rows", rows}});
}

Answer addCustomer(Call &call)
{
    const Request &r = call.request;
    const QString name = r.field("name").trimmed();
    // The name is trimmed first, so one made of spaces is refused too, before the company is
    // touched.
    if (name.isEmpty())
        return Answer::refusal("اسم العميل مطلوب");
    // Must stay a reference: append has to change the company itself, not a copy of it.
    QJsonObject &company = call.company();
    // Mid and Aid are separate number series, and both are taken before the new record is
    // appended. No follows from Mid, so Mid 501 gives "C501".
    const qint64 mid = nextId(company, "Customers", "Mid", 501);
    const qint64 aid = nextId(company, "Customers", "Aid", 12001);
    const QString no = QStringLiteral("C%1").arg(mid);
    // The one name given fills both Name and NameEn. Address and City are stored even when blank,
    // so the default city in custSuppList does not replace them.
    append(company, "Customers",
           {{"Mid", mid}, {"Aid", aid}, {"No", no}, {"Name", name}, {"NameEn", name}, {"Phone", r.field("phone")},
            {"Mobile", r.field("mobile")}, {"Email", ""}, {"Balance", 0.0}, {"VatNo", r.field("taxNum")},
            {"Address", r.field("address")}, {"City", r.field("city")}, {"Note", r.field("note")}});
    return ok({{"Mid", mid}, {"Aid", aid}, {"No", no}, {"Name", name}, {"Message", QJsonValue()}});
}

// An unknown aid still yields an object with that Aid and a null Name, so the caller always gets
// the same shape.
QJsonObject account(const QJsonObject &company, qint64 aid)
{
    const auto a = find(company, "Accounts", "Aid", aid);
    return {{"Aid", aid}, {"Name", a ? a->value("Name") : QJsonValue()}};
}

Answer stockAccount(Call &call)
{
    const qint64 wid = num(call.request, "wid");
    QJsonObject store;
    // Ids are compared as text, so a store whose Id is held as a JSON number never matches. The
    // loop runs to the end, and with duplicate Ids the last store wins.
    for (const auto &e : call.company().value("Stocks").toArray())
        if (e.toObject().value("Id").toString() == QString::number(wid))
            store = e.toObject();
    if (store.isEmpty())
        return Answer::refusal("المستودع غير معروف");
    // The account number is derived from the store, not looked up: store 3 gets Aid 1403.
    return ok({{"Account", QJsonObject{{"Aid", 1400 + wid},
                                       {"Name", QString::fromUtf8("مخزون ") + store.value("Name").toString()}}}});
}

// Picks the default accounts for a document type tp. A null side is one the request's type does
// not determine.
Answer resetAccounts(Call &call)
{
    const QJsonObject &c = call.company();
    const qint64 tp = num(call.request, "tp");
    QJsonObject accounts;
    switch (tp) {
    case 7: // receipt: the cash box takes, the customer gives
        accounts = {{"Debit", account(c, 1101)}, {"Credit", QJsonValue()}};
        break;
    // The reverse of the receipt: the cash box 1101 is now credited and the debit side stays null.
    case 8:
        accounts = {{"Debit", QJsonValue()}, {"Credit", account(c, 1101)}};
        break;
    // The cash box is credited here, where the default case debits it, and 4102 takes the place of
    // 4101. Tax and discount accounts are the same in both cases.
    case 23:
        accounts = {{"Debit", account(c, 4102)}, {"Credit", account(c, 1101)}, {"Tax", account(c, 2201)},
                    {"Discount", account(c, 4201)}};
        break;
    default:
        accounts = {{"Debit", account(c, 1101)}, {"Credit", account(c, 4101)}, {"Tax", account(c, 2201)},
                    {"Discount", account(c, 4201)}};
    }
    return ok({{"Accounts", accounts}});
}

// Lists what an account can still pay: its documents of type 22 with a positive Remaining. Settled
// or overpaid ones are left out, as are other types. The search passes no dates, so filtering
// rests on the checks in the loop.
Answer takePayInvoiceList(Call &call)
{
    const qint64 aid = num(call.request, "aid");
    QJsonArray items;
    for (const QJsonObject &d : documentsIn(call.company(), {}, {})) {
        if (d.value("GetCSAID").toInteger() != aid || d.value("GetTp").toInt() != 22
            || d.value("Remaining").toDouble() <= 0)
            continue;
        // Only the first ten characters are parsed, so "2024-03-05T10:00" is read as 2024-03-05. A
        // date that cannot be parsed gives an age of 0, and one in the future a negative age.
        const QDate day = QDate::fromString(d.value("GetIDate").toString().left(10), Qt::ISODate);
        items.append(QJsonObject{{"Id", d.value("Id")},
                                 {"IType", 22},
                                 {"DelegateID", d.value("GetDelegateID").toInt()},
                                 {"AgeDays", day.isValid() ? day.daysTo(QDate::currentDate()) : 0},
                                 {"IDate", d.value("GetIDate")},
                                 {"INum", d.value("GetINum")},
                                 {"Book", d.value("GetBook").toString("A")},
                                 {"Remaining", d.value("Remaining")}});
    }
    return ok({{"Items", items}, {"DelegateDays", 30}});
}

// Builds an account statement with a running balance over one or more accounts. Rows come in a
// fixed order: an optional opening row with GetID -1, one row per document, then a totals row with
// GetID -2. The balance carries from row to row, so it follows the order in which documentsIn
// returns the documents.
Answer ledgerRows(Call &call)
{
    const QJsonObject in = call.request.json();
    const QJsonArray aids = in.value("Aids").toArray();
    const QString from = in.value("FromDate").toString(), to = in.value("ToDate").toString();
    double balance = 0, debits = 0, credits = 0;
    QJsonArray rows;
    if (in.value("PrevBalance").toBool()) {
        // The date check keeps documents of the start day itself out of the opening balance; the
        // main loop handles the period from that day on, and they could otherwise count twice.
        // Comparing as text needs year-first dates. With an empty FromDate nothing is earlier, so
        // the opening balance is 0.
        for (const QJsonObject &d : documentsIn(call.company(), {}, from))
            if (aids.contains(d.value("GetCSAID")) && dateOf(d).left(10) < from)
                balance += d.value("Remaining").toDouble();
        rows.append(QJsonObject{{"GetID", -1}, {"GetStatment", QString::fromUtf8("رصيد سابق")},
                                {"GetBalance", amountText(balance)}});
    }
    for (const QJsonObject &d : documentsIn(call.company(), from, to)) {
        if (!aids.contains(d.value("GetCSAID")))
            continue;
        // What is no longer remaining counts as paid, so one document fills both columns: a net of
        // 100 with 30 remaining adds 100 to the debits, 70 to the credits and 30 to the balance.
        const double net = netOf(d), paid = net - d.value("Remaining").toDouble();
        debits += net;
        credits += paid;
        balance += net - paid;
        rows.append(QJsonObject{{"GetID", d.value("Id")},
                                {"GetIID", d.value("Id")},
                                {"GetTP", d.value("GetTp")},
                                {"GetPropId", d.value("GetPropID")},
                                {"GetDate", dateOf(d)},
                                {"GetNumber", d.value("GetINum")},
                                {"GetTransType", typeName(d.value("GetTp").toInt())},
                                {"GetAccOpposite", QString::fromUtf8("المبيعات")},
                                {"GetStatment", d.value("GetNote")},
                                {"GetNote", ""},
                                {"GetDebit", amountText(net)},
                                {"GetCredit", amountText(paid)},
                                {"GetBalance", amountText(balance)}});
    }
    // The debit and credit totals cover the period alone, while the balance includes the opening
    // amount. With 50 brought forward and the document above, the totals are 100 and 70 but the
    // balance is 80.
    rows.append(QJsonObject{{"GetID", -2}, {"GetStatment", QString::fromUtf8("الإجمالي")},
                            {"GetDebit", amountText(debits)}, {"GetCredit", amountText(credits)},
                            {"GetBalance", amountText(balance)}});
    return ok({{"Rows", rows}, {"Debits", money(debits)}, {"Credits", money(credits)}, {"Balance", money(balance)}});
}

// The customers' group account opens into every customer account.
Answer ledgerExpand(Call &call)
{
    const qint64 aid = num(call.request, "aid");
    QJsonArray items;
    // 1200 is the same group number custSuppList puts in AccNo. Any other account comes back as a
    // single item with just its Aid, without a check that it exists.
    if (aid == 1200)
        for (const auto &e : customersOf(call))
            items.append(QJsonObject{{"Aid", e.toObject().value("Aid")}, {"Name", e.toObject().value("Name")}});
    else
        items.append(QJsonObject{{"Aid", aid}});
    return ok({{"Items", items}});
}

Answer dashboard(Call &call)
{
    // Maps a document type to its metric key; the amount goes under the same key plus "Tot", as in
    // SaleCount and SaleCountTot. Types not listed here are skipped in the count. The purchase
    // metrics have no type in this map and therefore stay at zero.
    const std::map<int, QString> kinds{{22, "SaleCount"}, {23, "RetSaleCount"}, {7, "VReceiveCount"},
                                       {8, "VPaymentCount"}, {37, "SaleOrderCount"}};
    QJsonObject metrics{{"PurchaseCount", 0}, {"PurchaseCountTot", 0.0}, {"RetPurchaseCount", 0},
                        {"RetPurchaseCountTot", 0.0}};
    // Zeroes each metric first, so a kind with no documents in the period is still present in the
    // answer.
    for (const auto &[tp, key] : kinds) {
        metrics[key] = 0;
        metrics[key + "Tot"] = 0.0;
    }
    for (const QJsonObject &d : documentsIn(call.company(), call.request.field("fromDate"), call.request.field("toDate"))) {
        const auto kind = kinds.find(d.value("GetTp").toInt());
        if (kind == kinds.end())
            continue;
        metrics[kind->second] = metrics[kind->second].toInt() + 1;
        // The sum passes through money after each document, whereas dailyIncome adds raw values
        // and converts once at the end.
        metrics[kind->second + "Tot"] = money(metrics[kind->second + "Tot"].toDouble() + netOf(d));
    }
    return ok({{"Metrics", metrics}});
}

// Sums types 22 and 23 over the requested period. Cash and remaining come from type 22 alone, so a
// return raises SaleRet without lowering Sale, SaleCash or Remaining. Visa is a constant zero.
Answer dailyIncome(Call &call)
{
    double sale = 0, ret = 0, cash = 0, remaining = 0;
    for (const QJsonObject &d : documentsIn(call.company(), call.request.field("fromDate"), call.request.field("toDate"))) {
        const int tp = d.value("GetTp").toInt();
        if (tp == 22) {
            sale += netOf(d);
            cash += d.value("GetPayment").toDouble();
            remaining += d.value("Remaining").toDouble();
        } else if (tp == 23) {
            ret += netOf(d);
        }
    }
    return ok({{"Metrics", QJsonObject{{"Sale", money(sale)}, {"SaleRet", money(ret)}, {"SaleCash", money(cash)},
                                       {"Visa", 0.0}, {"Remaining", money(remaining)}}}});
}

// Lists the period's documents of every type, unlike the two summaries above, which pick certain
// types.
Answer dailyMoves(Call &call)
{
    QJsonArray rows;
    for (const QJsonObject &d : documentsIn(call.company(), call.request.field("fromDate"), call.request.field("toDate"))) {
        const int tp = d.value("GetTp").toInt();
        // Doc shows the customer or supplier name field GetCSName and falls back to the note when
        // that is empty.
        rows.append(QJsonObject{{"Tp", tp},
                                {"TypeName", typeName(tp)},
                                {"Num", d.value("GetINum")},
                                {"Date", dateOf(d)},
                                {"Doc", d.value("GetCSName").toString().isEmpty() ? d.value("GetNote") : d.value("GetCSName")},
                                {"Branch", QString::fromUtf8("الفرع الرئيسي")},
                                {"Net", netOf(d)},
                                {"IsDelete", false}});
    }
    return ok({{"Rows", rows}});
}

}

// Handlers are reachable only through the paths registered here, so a new one needs its own line.
void installAccountRoutes(Server &server)
{
    server.route("Documents/EntryAccountList", Access::Session, entryAccountList);
    server.route("Documents/AccountList", Access::Session, accountList);
    server.route("Accounts/CustSuppList", Access::Session, custSuppList);
    server.route("Mobile/AddCustomer", Access::Session, addCustomer);
    server.route("Documents/StockAccount", Access::Session, stockAccount);
    server.route("Documents/ResetAccounts", Access::Session, resetAccounts);
    server.route("Documents/TakePayInvoiceList", Access::Session, takePayInvoiceList);
    server.route("Accounts/LedgerRows", Access::Session, ledgerRows);
    server.route("Accounts/LedgerExpandAccount", Access::Session, ledgerExpand);
    server.route("Home/DashboardData", Access::Session, dashboard);
    server.route("Home/DailyIncomeData", Access::Session, dailyIncome);
    server.route("Home/DailyMoves", Access::Session, dailyMoves);
}

}
