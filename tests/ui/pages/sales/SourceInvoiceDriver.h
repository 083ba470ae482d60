#pragma once

#include "support/Widgets.h"
#include "ui/pages/sales/SourceInvoiceModel.h"
#include "ui/pages/sales/SourceInvoiceView.h"

#include <QCoreApplication>
#include <QTest>

namespace sales_test {

// The shown source-invoice picker's list, or null.
inline SourceInvoiceView *invoiceList() { return test_support::shown<SourceInvoiceView>(QStringLiteral("src.list")); }

// Whether the shown picker lists the invoice.
inline bool listsInvoice(qint64 iid)
{
    SourceInvoiceView *list = invoiceList();
    return list && list->invoices()->rowOf(iid) >= 0;
}

// The invoice ids the shown picker lists, in order.
inline QList<qint64> listedInvoices()
{
    QList<qint64> ids;
    SourceInvoiceView *list = invoiceList();
    for (int row = 0; list && row < list->invoices()->rowCount(); ++row)
        ids << list->invoices()->invoice(row).iid();
    return ids;
}

// Taps the invoice's card where the user would, scrolled into view first; false when it is not listed.
inline bool tapInvoice(qint64 iid)
{
    SourceInvoiceView *list = invoiceList();
    const int row = list ? list->invoices()->rowOf(iid) : -1;
    if (row < 0)
        return false;
    list->scrollTo(list->invoices()->index(row));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QRect at = list->rectOf(QStringLiteral("src.row.%1").arg(iid));
    if (at.isEmpty())
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    return true;
}

}
