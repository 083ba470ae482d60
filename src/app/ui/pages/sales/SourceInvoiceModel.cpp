/*
 * Keeps the full list of invoices apart from the rows on show. A new list or a changed search ends
 * in filter(), which rebuilds shown_ as positions in invoices_ inside a model reset. Rows are
 * therefore valid only until the next filter, while an invoice's iid can be looked up again
 * through rowOf().
 */
#include "ui/pages/sales/SourceInvoiceModel.h"

#include <QRegularExpression>

namespace {

QString folded(const std::optional<QString> &text) { return text.value_or(QString()).toLower(); }

}

void SourceInvoiceModel::setInvoices(const QList<SourceInvoiceRow> &invoices)
{
    QList<Entry> entries;
    entries.reserve(invoices.size());
    for (const SourceInvoiceRow &row : invoices)
        entries.append({row, folded(row.iNum()), folded(row.iDate()), folded(row.csName())});
    invoices_ = std::move(entries);
    // shown_ still holds positions in the old list here, so filter() must follow before a row is
    // read.
    filter();
}

void SourceInvoiceModel::setSearch(const QString &search)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    QStringList words = search.split(blanks, Qt::SkipEmptyParts);
    for (QString &word : words)
        word = word.toLower();
    // Typing a trailing blank gives the same words; returning early spares the view a reset, which
    // would drop its current row.
    if (words == words_)
        return;
    words_ = std::move(words);
    filter();
}

// The words may match in different fields: "ali 12" finds number 120 of customer Ali. Without
// words every entry matches.
bool SourceInvoiceModel::matches(const Entry &entry, const QStringList &words) const
{
    for (const QString &word : words)
        if (!entry.number.contains(word) && !entry.date.contains(word) && !entry.customer.contains(word))
            return false;
    return true;
}

void SourceInvoiceModel::filter()
{
    beginResetModel();
    shown_.clear();
    // The scan stops once the rows are full, so later matches are not even tested.
    for (int i = 0; i < invoices_.size() && shown_.size() < shownRows; ++i)
        if (matches(invoices_[i], words_))
            shown_.append(i);
    endResetModel();
}

int SourceInvoiceModel::rowOf(qint64 iid) const
{
    for (int row = 0; row < shown_.size(); ++row)
        if (invoice(row).iid() == iid)
            return row;
    return -1;
}

int SourceInvoiceModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant SourceInvoiceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    const SourceInvoiceRow &row = invoice(index.row());
    if (role == Qt::UserRole)
        return row.iid();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QStringLiteral("#") + row.iNum().value_or(QString()) + QStringLiteral(" — ")
            + row.csName().value_or(QString());
    return {};
}
