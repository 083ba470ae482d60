#pragma once

#include "net/SourceInvoiceRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The invoices a return may be based on, filtered by the search as it is
// typed: every word of it must occur, ignoring case, in the number, the date or
// the customer's name; the first 80 matches are the rows. Each invoice's texts
// are folded once, so a key costs no allocation per invoice.
class SourceInvoiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int shownRows = 80;

    using QAbstractListModel::QAbstractListModel;

    void setInvoices(const QList<SourceInvoiceRow> &invoices);
    void setSearch(const QString &search);

    const SourceInvoiceRow &invoice(int row) const { return invoices_[shown_[row]].row; }
    // The row of the invoice, or -1 when it is not shown.
    int rowOf(qint64 iid) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Entry {
        SourceInvoiceRow row;
        QString number, date, customer;
    };

    bool matches(const Entry &entry, const QStringList &words) const;
    void filter();

    QList<Entry> invoices_;
    QStringList words_;
    QList<int> shown_;
};
