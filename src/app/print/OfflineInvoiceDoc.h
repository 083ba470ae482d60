#pragma once

#include "print/LocalDoc.h"
#include "print/OfflineInvoice.h"

#include <QString>

// Builds the printed document of a sale, return or order that was queued
// while offline, with the field names of the server's report designs.
class OfflineInvoiceDoc {
public:
    // Never raises: the amount-in-words and QR steps empty their own fields on failure.
    static LocalDoc build(const OfflineInvoice &invoice);
    // The net the document prints ("totals.Net"): what a receipt paid in full shows as paid.
    static double net(const OfflineInvoice &invoice);

    static QString title(int tp, const QString &lang);
    static QString howBill(int howBill, const QString &lang);
    static QString vatState(int tp, const QString &partyVat, const QString &lang);
};
