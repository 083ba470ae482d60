/*
 * Builds the printable document of a sale from what the state already holds, without asking the
 * server. _buildLocalDoc gathers the save payload, the cart totals, the customer, the book and the
 * lines into an OfflineInvoice, and OfflineInvoiceDoc::build makes the LocalDoc from it. The order
 * matters at the end: the payment comes from the net of the filled document, so totals, lines and
 * extra values must be in place before it.
 */
#include "ui/pages/sales/PosState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "net/BookItem.h"
#include "net/Json.h"
#include "net/MenuInfo.h"
#include "net/UserInfo.h"
#include "print/OfflineInvoiceDoc.h"
#include "session/AppSession.h"
#include "sync/DocNote.h"

#include <algorithm>

namespace {

// Whole numbers are accepted as well as text, so 15 gives "15". A missing key or another kind of
// value gives the fallback.
QString textOf(const JsonObject &payload, QStringView key, const QString &fallback)
{
    const JsonValue value = payload.value(key);
    if (value.isText())
        return value.text();
    if (value.isInt())
        return QString::number(value.integer());
    return fallback;
}

// Does not parse text: a value stored as "2" gives 0, the same as a missing key.
qint64 intOf(const JsonObject &payload, QStringView key)
{
    const JsonValue value = payload.value(key);
    return value.isInt() ? value.integer() : 0;
}

// The name at the id's place in a picker, empty when the picker does not list it.
QString nameIn(const QList<qint64> &ids, const QStringList &names, qint64 id)
{
    if (id < 1)
        return {};
    const qsizetype at = ids.indexOf(id);
    return at >= 0 && at < names.size() ? names[at] : QString();
}

// The type picks the menu list to search, 23 the returns, 37 the orders and the rest the sales,
// and prop is looked up in that list alone.
QString bookNameOf(qint64 tp, qint64 prop)
{
    const MenuInfo menu = AppSession::menu();
    for (const BookItem &b : tp == 23 ? menu.saleRet() : tp == 37 ? menu.orders() : menu.sale())
        if (b.prop() == prop)
            return b.name();
    return {};
}

OfflineLine offlineLine(const PosState::Line &line, double pageRate)
{
    OfflineLine out;
    out.itemId = line.mid;
    out.name = line.name;
    out.nameEn = line.nameAlt;
    out.code = line.code;
    out.num = line.num;
    out.unit = line.unitName;
    out.serial = line.serial;
    out.qty = line.qty;
    out.price = line.price;
    out.discPct = line.disPct;
    out.docDiscPct = line.dis2;
    // A line's own rate wins when it is above 0. With a page rate of 15, a line at 5 prints 5 and
    // a line at 0 prints 15.
    out.taxRate = line.taxRateLn > 0 ? line.taxRateLn : pageRate;
    out.tax = line.taxTotal;
    return out;
}

}

// The stand-in entry of a store list the essentials left empty is named "Not selected": no store name.
QString PosState::_storeNameForPrint() const
{
    return storeStandIn ? QString() : nameIn(storeIds, storeNames, _saveStore());
}

LocalDoc PosState::_buildLocalDoc(const CartTotals &totals, const JsonObject &payload, double payment) const
{
    const UserInfo user = AppSession::user();
    OfflineInvoice doc;
    doc.tp = int(tp);
    doc.lang = L::lang();
    // Until a real number is known, the public number stands in. The note below repeats
    // doc.number, so this must be set before it.
    doc.number = invNum.isEmpty() || invNum == Data::offlineNumber ? QString::number(pubNum) : invNum;
    doc.date = textOf(payload, u"GetIDate", Fmt::day(Clock::now()));
    doc.time = textOf(payload, u"GetITime", QString());
    doc.bookName = bookNameOf(tp, prop);
    doc.book = textOf(payload, u"GetBook", QStringLiteral("A"));
    doc.note = DocNote::stamp(_saveTitle(), doc.number, noteC);
    // Anything but 2 counts as 1, including a payload without the key, which reads as 0.
    doc.howBill = intOf(payload, u"GetHowBill") == 2 ? 2 : 1;
    const bool credit = doc.howBill == 2;
    doc.partyName = _hasCustomer() ? customer->name : QString();
    // Credit requires a customer to be set, as this part reads it directly. A cash sale leaves
    // these fields at their defaults.
    if (credit) {
        doc.partyPhone = customer->phone.value_or(QString());
        doc.partyEmail = customer->email.value_or(QString());
        doc.partyNo = custAccNo;
        doc.creditLimit = creditLimit;
        // A balance the picker never gave would print figures moved from 0.
        if (!custBalanceUnknown)
            doc.balance = customer->balance;
    }
    doc.partyAddress = custAddress;
    doc.partyVat = custVat;
    if ((tp == 36 || tp == 37) && credit) {
        doc.agentName = customer->name;
        doc.agentPhone = customer->phone.value_or(QString());
    }
    doc.delegate = nameIn(delegateIds, delegateNames, intOf(payload, u"GetDelegateID"));
    if (book && book->branchId() >= 1)
        doc.branch = AppSession::branchNameOf(AppSession::clampBranch(book->branchId()));
    doc.store = _storeNameForPrint();
    doc.retInvNum = retInvNum;
    doc.userPhone = user.phone();
    doc.userDelegatePhone = user.delegatePhone();
    doc.subTotal = totals.gross;
    doc.discount = totals.docDis + totals.lineDis;
    doc.taxTotal = totals.tax;
    doc.net = totals.net;
    doc.taxInclusive = totals.inclusive;
    for (const LinePtr &line : lines)
        doc.lines.append(offlineLine(*line, taxRate));
    // The reports load on their own after opening, so they may not be there yet. The document is
    // then built without the extra values.
    if (reports)
        for (const auto &[key, value] : reports->scalars())
            doc.extra.set(key, value);
    // A cash sale is paid in the figure the receipt prints, not in the cart's
    // unrounded net: nothing remains and no change is due.
    const double printedNet = OfflineInvoiceDoc::net(doc);
    // Only whether payment is zero counts here, not its amount: with a printed net of 99.55, a
    // payment of 100 is recorded as 99.55 and the change is 0, while a payment of 0 stays 0.
    doc.payment = payment == 0 ? 0.0 : printedNet;
    doc.tendered = doc.payment;
    doc.change = std::max(doc.tendered - printedNet, 0.0);
    return OfflineInvoiceDoc::build(doc);
}
