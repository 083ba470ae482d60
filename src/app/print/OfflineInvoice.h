#pragma once

#include "print/OfflineLine.h"
#include "print/TextFields.h"

#include <QList>
#include <QString>
#include <optional>

// What the point of sale knows of a sale, return or order it queued while
// offline, as the builder of its printed document takes it.
struct OfflineInvoice {
    // 20 purchase, 21 purchase return, 22 sale, 23 sales return, 36 purchase order, 37 sales order.
    int tp = 22;
    QString lang;
    QString number;
    // "yyyy-MM-dd"
    QString date;
    QString time;
    QString bookName;
    QString book;
    QString note;
    // 1 cash, 2 credit, 4 orders, 5 without voucher, 19 proforma.
    int howBill = 1;
    QString partyName;
    QString partyPhone;
    QString partyEmail;
    QString partyAddress;
    QString partyVat;
    QString partyNo;
    // The customer's balance before this document.
    std::optional<double> balance;
    QString agentName;
    QString agentPhone;
    QString delegate;
    QString branch;
    QString store;
    QString retInvNum;
    QString userPhone;
    QString userDelegatePhone;
    std::optional<double> creditLimit;
    // Price times quantity of all lines, less the tax held in prices when prices include tax.
    double subTotal = 0;
    // The document discount plus the line discounts.
    double discount = 0;
    double taxTotal = 0;
    // subTotal − discount + taxTotal as the screen computed it, unrounded.
    double net = 0;
    bool taxInclusive = false;
    double payment = 0;
    double tendered = 0;
    double change = 0;
    QList<OfflineLine> lines;
    // The book's scalars ("curr.Name", "curr.Sub", "curr.SubCnt", "seller.Name", "seller.Vat", ...).
    TextFields extra;
};
