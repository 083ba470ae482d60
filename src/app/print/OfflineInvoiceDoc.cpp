/*
 * Turns an invoice queued offline into the named text fields and rows of a printed document. build
 * first fixes the rounded document figures in amountsOf, then copies the lines into TaxLine
 * entries and hands them with the document tax to LineTaxSplit. The header, totals, payment and QR
 * code draw on the document figures, while the rows and the group totals draw on the split lines.
 * addLineTotals returns the net that addWords puts into words, so it has to run first. Field names
 * with no offline value are still set, to an empty text or to 0.
 */
#include "print/OfflineInvoiceDoc.h"

#include "core/FixedText.h"
#include "print/LineTaxSplit.h"
#include "print/NetFormat.h"
#include "print/Tafqit.h"
#include "print/ZatcaQr.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using net_format::netNum;

namespace {

double round2(double value) { return net_format::netRoundAway(value, 2); }

// The tax and the net are printed and also written into the ZATCA QR: both
// carry the one figure the printed money format shows.
double roundAsShown(double value) { return net_format::netRoundAsShown(value, 2); }

struct Texts {
    const char16_t *ar;
    const char16_t *fr;
    const char16_t *en;
};

QString pick(const Texts &texts, const QString &lang)
{
    // A language other than ar or fr, an empty one included, gets the English text.
    if (lang == u"ar")
        return QString::fromUtf16(texts.ar);
    return QString::fromUtf16(lang == u"fr" ? texts.fr : texts.en);
}

// The sign of the document on the customer's account.
int accountSign(int tp)
{
    // The orders 36 and 37 and unlisted types end at 0, which keeps the balance fields empty in
    // addHeader.
    if (tp == 21 || tp == 22 || tp == 43)
        return 1;
    if (tp == 20 || tp == 23 || tp == 42)
        return -1;
    return 0;
}

QString extraOf(const TextFields &extra, const QString &key)
{
    // A missing key reads as an empty text, so callers need no check of their own.
    const QString *value = extra.find(key);
    return value ? *value : QString();
}

int subunitDigits(const TextFields &extra)
{
    bool ok = false;
    // A missing, unreadable, zero or negative count falls back to 2; a text of 3 gives 3.
    const int digits = extraOf(extra, QStringLiteral("curr.SubCnt")).trimmed().toInt(&ok);
    return ok && digits >= 1 ? digits : 2;
}

// "H:mm" or "HH:mm" as "HH:mm"; anything else midnight.
QString qrTime(const QString &time)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,2}:[0-9]{2}$"));
    const QString trimmed = time.trimmed();
    // 9:05 is padded on the left to 09:05, which keeps the timestamp in addQr at a fixed width.
    // 9:05:30 does not match the shape and becomes 00:00.
    return shape.match(trimmed).hasMatch() ? trimmed.rightJustified(5, u'0') : QStringLiteral("00:00");
}

// The document figures shared by the header, totals, words, payment and QR steps. amountsOf rounds
// sub, tax and net to two decimals but leaves disc as it came in, so a result computed with disc
// must be rounded again.
struct Amounts {
    double sub = 0;
    double disc = 0;
    double tax = 0;
    double net = 0;
};

void addHeader(TextFields &f, const OfflineInvoice &in, const Amounts &a)
{
    const QString title = OfflineInvoiceDoc::title(in.tp, in.lang);
    // A blank book name falls back to the title of the document type.
    const QString docType = in.bookName.trimmed().isEmpty() ? title : in.bookName.trimmed();
    const bool isOrder = in.tp == 36 || in.tp == 37;
    f.set("doc.Title", title);
    f.set("doc.DocType", docType);
    f.set("doc.BookName", docType);
    f.set("doc.INum", in.number);
    f.set("doc.IDate", in.date);
    f.set("doc.ITime", in.time);
    f.set("doc.Book", in.book);
    f.set("doc.Note", in.note);
    f.set("doc.Delegate", in.delegate);
    f.set("doc.UserPhone", in.userPhone.trimmed());
    f.set("doc.UserDelegatePhone", in.userDelegatePhone.trimmed());
    f.set("doc.PartyName", in.partyName);
    f.set("doc.PartyVat", in.partyVat);
    for (const char *key : {"CRN", "IdentityNumber", "PoBox", "StreetName", "BuildNo", "BuildAddNo", "DistrictName",
                            "CityName", "InvNum"})
        f.set(QStringLiteral("cvat.") + QLatin1String(key), QString());
    f.set("doc.VatState", OfflineInvoiceDoc::vatState(in.tp, in.partyVat, in.lang));
    f.set("doc.PartyAddress", in.partyAddress);
    f.set("doc.PartyPhone", in.partyPhone);
    f.set("doc.PartyEmail", in.partyEmail);
    f.set("doc.AgentName", in.agentName);
    f.set("doc.DeliveryDate", isOrder ? in.date : QString());
    f.set("doc.Phone", in.agentPhone);
    f.set("doc.HowBill", OfflineInvoiceDoc::howBill(in.howBill, in.lang));
    for (const char *key : {"doc.Pending", "doc.Saler", "doc.MyNum"})
        f.set(key, QString());

    const int sign = accountSign(in.tp);
    // Balances are shown for a credit document whose type moves the account and whose earlier
    // balance is known. Otherwise the three fields stay empty rather than showing 0.
    const bool balanced = in.howBill == 2 && sign != 0 && in.balance;
    // AccBalance adds the unrounded net, while the Before and After fields are rounded. With a
    // balance of 100 and a net of 15.004, a sale gives 115.004 here and 115 in AccBalanceAfter; a
    // sales return gives 84.996 and 85.
    f.set("doc.AccBalance", balanced ? netNum(*in.balance + sign * in.net) : QString());
    f.set("doc.AccBalanceBefore", balanced ? netNum(round2(*in.balance)) : QString());
    f.set("doc.AccBalanceAfter", balanced ? netNum(round2(*in.balance + sign * a.net)) : QString());
    // The limit is shown on credit sales and sales returns; a zero or negative limit counts as
    // none.
    const bool showLimit = in.howBill == 2 && (in.tp == 22 || in.tp == 23) && in.creditLimit && *in.creditLimit > 0;
    f.set("doc.CreditLimit", showLimit ? netNum(*in.creditLimit) : QString());

    f.set("doc.Branch", in.branch);
    f.set("doc.FromBranch", in.branch);
    for (const char *key : {"doc.FromUser", "doc.ToUser", "doc.OrderNum", "doc.NoteNum", "doc.ToStore", "doc.ToBranch"})
        f.set(key, QString());
    f.set("doc.RetInvNum", in.tp == 23 ? in.retInvNum : QString());
    f.set("doc.FromStore", in.store);
    f.set("doc.PartyNo", in.partyNo);
}

void addTotals(TextFields &f, const OfflineInvoice &in, const Amounts &a, double qtySum)
{
    f.set("totals.SubTotal", netNum(a.sub));
    f.set("totals.Discount", netNum(a.disc));
    // The discount is not rounded beforehand, so the difference is rounded here.
    f.set("totals.AfterDiscount", netNum(round2(a.sub - a.disc)));
    f.set("totals.TaxTotal", netNum(a.tax));
    f.set("totals.Net", netNum(a.net));
    f.set("totals.Count", QString::number(in.lines.size()));
    f.set("totals.Qty", netNum(qtySum));
}

TextFields rowOf(qsizetype k, const OfflineLine &line, const TaxLine &taxed, bool inclusive, const QString &store)
{
    // A line with a zero amount bears no tax, whatever taxShare holds.
    const double share = taxed.amount == 0 ? 0 : taxed.taxShare;
    double total = taxed.amount;
    double price = line.price;
    // Inclusive prices already hold the tax and stay as they are. Otherwise 4 pieces at 25 with a
    // tax share of 15 give a total of 115 and a unit price with tax of 28.75. A quantity near zero
    // cannot divide the total, so the share is added to the price instead.
    if (!inclusive) {
        total = taxed.amount + share;
        price = std::abs(line.qty) > 1e-9 ? total / line.qty : line.price + share;
    }
    TextFields row;
    row.set("line.Row", QString::number(k + 1));
    row.set("line.Code", line.code);
    row.set("line.Num", line.num);
    row.set("line.MatName", line.name.isEmpty() ? line.nameEn : line.name);
    row.set("line.MatNameEn", line.nameEn);
    row.set("line.Unit", line.unit);
    row.set("line.Qty", netNum(line.qty));
    row.set("line.Bonus", "0");
    row.set("line.Price", netNum(line.price));
    row.set("line.Discount", netNum(line.discPct));
    row.set("line.DiscountValue", netNum(line.docDiscPct));
    row.set("line.AddPercent", "0");
    row.set("line.TaxRate", netNum(line.taxRate));
    row.set("line.Tax", netNum(taxed.tax));
    // This is price times quantity before discounts; the discount percents are printed in their
    // own fields and not taken off here.
    row.set("line.Total", netNum(taxed.amount));
    row.set("line.PriceWithTax", netNum(round2(price)));
    row.set("line.TotalWithTax", netNum(round2(total)));
    row.set("line.Store", store);
    row.set("line.Serial", line.serial);
    for (const char *key : {"line.Expiry", "line.Loc", "line.Desc", "line.Note", "line.XCenterText"})
        row.set(key, QString());
    row.set("line.Weight", "0");
    return row;
}

// Totals recomputed from the printed lines by the rule of the totals: each line
// bears its share of the invoice discount by its gross, and an inclusive price's
// tax is taken out of its gross rather than added again. Returns their net.
double addLineTotals(TextFields &f, const OfflineInvoice &in, const QList<TaxLine> &taxLines, const Amounts &a,
                     double qtySum)
{
    double gs = 0;
    double gd = 0;
    double gt = 0;
    for (const TaxLine &line : taxLines) {
        // The tax is taken out of an inclusive gross by division: 115 at 15 percent gives 115 /
        // 1.15 = 100. A rate of 0 leaves the amount as it is.
        gs += in.taxInclusive && line.taxRate > 0 ? line.amount / (line.taxRate / 100 + 1) : line.amount;
        // The two percents are added, not applied one after the other: 200 with 10 and 5 percent
        // loses 30.
        gd += line.amount * (line.discPct + line.docDiscPct) / 100;
        gt += line.tax;
    }
    // The document's tax stands at 0 when the discount took the whole gross.
    const double tax = a.tax == 0 ? 0 : roundAsShown(gt);
    const double sub = round2(gs);
    // Built like the net in amountsOf, from a rounded subtotal and tax but an unrounded discount:
    // 200 - 30 + 25.5 gives 195.5.
    const double grpNet = roundAsShown(sub - gd + tax);
    f.set("grp.SubTotal", netNum(sub));
    f.set("grp.Discount", netNum(round2(gd)));
    f.set("grp.TaxTotal", netNum(tax));
    f.set("grp.Net", netNum(grpNet));
    f.set("grp.Qty", netNum(qtySum));
    f.set("grp.Count", QString::number(taxLines.size()));
    return grpNet;
}

Amounts amountsOf(const OfflineInvoice &in)
{
    const bool isOrder = in.tp == 36 || in.tp == 37;
    Amounts a;
    a.sub = round2(in.subTotal);
    a.disc = in.discount;
    // Orders print without tax, so their net is the subtotal less the discount.
    a.tax = isOrder ? 0 : roundAsShown(in.taxTotal);
    // Adding the rounded parts keeps the net in step with what is printed. With no discount, a
    // subtotal of 100.004 and a tax of 15.004 print as 100 and 15, so the net is 115, where the
    // raw sum of 115.008 would show 115.01. The screen's own in.net is not used here.
    a.net = roundAsShown(a.sub - a.disc + a.tax);
    return a;
}

void addWords(TextFields &f, const OfflineInvoice &in, const Amounts &a, double grpNet)
{
    const QString currency = extraOf(in.extra, "curr.Name");
    const QString subunit = extraOf(in.extra, "curr.Sub");
    const int digits = subunitDigits(in.extra);
    // French and English pass the same flag; Arabic alone is told apart.
    const bool isArabic = in.lang == u"ar";
    QString sub, net, grp;
    try {
        sub = Tafqit::amount(currency, subunit, digits, isArabic, a.sub);
        net = Tafqit::amount(currency, subunit, digits, isArabic, a.net);
        grp = Tafqit::amount(currency, subunit, digits, isArabic, grpNet);
    } catch (...) {
        // One failure empties all three texts, so a text already built is not printed without the
        // others.
        sub = net = grp = QString();
    }
    f.set("totals.SubTotalText", sub);
    f.set("totals.NetText", net);
    f.set("grp.NetText", grp);
}

void addPayment(TextFields &f, const OfflineInvoice &in, const Amounts &a)
{
    f.set("totals.Payment", netNum(in.payment));
    for (const char *key : {"totals.Cash", "totals.Visa", "totals.Bank"})
        f.set(key, "0");
    // A negative payment counts as 0 and cannot raise what is left: a net of 115 with 50 paid
    // leaves 65, and with -20 it leaves 115. An overpayment gives a negative remainder.
    f.set("totals.Remaining", netNum(a.net - std::max(in.payment, 0.0)));
    f.set("totals.Tendered", netNum(in.tendered));
    f.set("totals.Change", netNum(in.change));
}

void addQr(TextFields &f, const OfflineInvoice &in, const Amounts &a)
{
    QString image;
    // A failure leaves both picture fields empty while the rest of the document is still built.
    try {
        const QString timestamp = in.date + u'T' + qrTime(in.time) + QStringLiteral(":00Z");
        image = ZatcaQr::buildPng(extraOf(in.extra, "seller.Name"), extraOf(in.extra, "seller.Vat"), timestamp,
                                  FixedText::signedText(a.net, 2), FixedText::signedText(a.tax, 2));
    } catch (...) {
        image.clear();
    }
    f.set("doc.Qr", image);
    f.set("doc.QrEdit", image);
}

}

LocalDoc OfflineInvoiceDoc::build(const OfflineInvoice &in)
{
    const bool isOrder = in.tp == 36 || in.tp == 37;
    const Amounts a = amountsOf(in);

    double qtySum = 0;
    QList<TaxLine> taxLines;
    for (const OfflineLine &line : in.lines) {
        qtySum += line.qty;
        TaxLine taxed;
        // Orders carry no line tax, in keeping with the zero tax amountsOf gives them.
        taxed.tax = isOrder ? 0 : line.tax;
        // Rounded before the split, so the rows and the group totals work from the same line
        // amount.
        taxed.amount = round2(line.price * line.qty);
        taxed.discPct = line.discPct;
        taxed.docDiscPct = line.docDiscPct;
        taxed.taxRate = line.taxRate;
        taxed.itemId = line.itemId;
        // One entry is added for each line in the same order, because the rows pair in.lines[k]
        // with taxLines[k] by index.
        taxLines.append(taxed);
    }
    // The split must stay on the left of the || so that it also runs for an inclusive invoice. The
    // loop above does not set the taxShare that rowOf reads, and swapping the operands would skip
    // the split whenever taxInclusive is true. A true result is treated like inclusive prices.
    const bool inclusive = LineTaxSplit::split(taxLines, a.tax) || in.taxInclusive;

    LocalDoc doc;
    addHeader(doc.fields, in, a);
    addTotals(doc.fields, in, a, qtySum);
    for (qsizetype k = 0; k < in.lines.size(); ++k)
        doc.rows.append(rowOf(k, in.lines[k], taxLines[k], inclusive, in.store));
    const double grpNet = addLineTotals(doc.fields, in, taxLines, a, qtySum);
    addWords(doc.fields, in, a, grpNet);
    addPayment(doc.fields, in, a);
    addQr(doc.fields, in, a);
    for (const char *key : {"doc.TableNo", "doc.OrderKind", "doc.PaidState", "doc.KitchenGroup", "doc.GroupName",
                            "doc.QueueQr"})
        doc.fields.set(key, QString());
    return doc;
}

// Uses the same amountsOf as build, so the figure equals totals.Net without the cost of building
// the document.
double OfflineInvoiceDoc::net(const OfflineInvoice &in) { return amountsOf(in).net; }

// An unlisted type gives an empty title, and doc.DocType is then filled by the book name alone.
QString OfflineInvoiceDoc::title(int tp, const QString &lang)
{
    switch (tp) {
    case 20: return pick({u"فاتورة شراء", u"Achats", u"Purchase"}, lang);
    case 21: return pick({u"مرتجع شراء", u"Retour d\u2019achat", u"Purchase return"}, lang);
    case 22: return pick({u"فاتورة مبيع", u"Vente", u"Sale"}, lang);
    case 23: return pick({u"مرتجع مبيع", u"Retour de vente", u"Sale return"}, lang);
    case 36: return pick({u"طلبية شراء", u"Commande d\u2019achat", u"Purchase order"}, lang);
    case 37: return pick({u"طلبية مبيع", u"Commande de vente", u"Sale order"}, lang);
    default: return {};
    }
}

// An unlisted kind gives an empty text, which addHeader writes as it stands.
QString OfflineInvoiceDoc::howBill(int howBill, const QString &lang)
{
    switch (howBill) {
    case 1: return pick({u"نقداً", u"Espèces", u"Cash"}, lang);
    case 2: return pick({u"آجل", u"À crédit", u"Credit"}, lang);
    case 4: return pick({u"طلبيات", u"Commandes", u"Orders"}, lang);
    case 5: return pick({u"بدون قيد", u"Sans écriture", u"Without accounting entry"}, lang);
    case 19: return pick({u"فاتورة مبدئية", u"Facture proforma", u"Proforma invoice"}, lang);
    default: return {};
    }
}

QString OfflineInvoiceDoc::vatState(int tp, const QString &partyVat, const QString &lang)
{
    // Returns are settled before the VAT number is looked at, so a sales return is a credit note
    // even when the party has no number.
    if (tp == 23)
        return pick({u"إشعار دائن (فاتورة مردود مبيعات)", u"Credit note (sales return invoice)",
                     u"Credit note (sales return invoice)"},
                    lang);
    if (tp == 21)
        return pick({u"إشعار مدين (فاتورة مردود مشتريات)", u"Debit note (purchase return invoice)",
                     u"Debit note (purchase return invoice)"},
                    lang);
    // One ASCII digit is enough to count as a VAT number; an empty text, spaces or a lone dash
    // lead to the simplified invoice.
    const bool hasDigit = std::any_of(partyVat.begin(), partyVat.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!hasDigit)
        return pick({u"فاتورة مبسطة", u"Facture simplifiée", u"Simplified tax invoice"}, lang);
    return pick({u"فاتورة ضريبية", u"Facture fiscale", u"Tax invoice"}, lang);
}
