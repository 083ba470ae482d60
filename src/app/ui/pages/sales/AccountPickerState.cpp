/*
 * Turns directory or entry account rows into the picker's own rows and decides which to show and
 * at what balance. listKey(), remembered() and the page's search all choose between the two
 * sources by customers(), and each list is cut to shownRows.
 */
#include "ui/pages/sales/AccountPickerState.h"

#include "core/Fmt.h"
#include "session/AppSession.h"

QString AccountPickerState::listKey() const
{
    // Document type 23 shares the key of 22 through directoryTp(); entry accounts get one key for
    // each scope, such as entryacc:3.
    return customers() ? Data::custPickList(directoryTp()) : QStringLiteral("entryacc:") + QString::number(scope);
}

Picked AccountPickerState::fromCustomer(const CustRow &row)
{
    return Picked{row.aid(), row.mid(), row.name().value_or(QString()), row.phone(), row.email(), row.accBalance()};
}

Picked AccountPickerState::fromEntry(const EntryAccountRow &row)
{
    const QString name = row.no().value_or(QString()) + QStringLiteral(" — ") + row.name().value_or(QString());
    return Picked{row.aid(), 0, name, std::nullopt, std::nullopt, row.balance()};
}

QList<Picked> AccountPickerState::fromCustomers(const QList<CustRow> &rows)
{
    QList<Picked> out;
    for (qsizetype i = 0; i < rows.size() && i < shownRows; ++i)
        out.append(fromCustomer(rows[i]));
    return out;
}

QList<Picked> AccountPickerState::fromEntries(const QList<EntryAccountRow> &rows)
{
    QList<Picked> out;
    for (qsizetype i = 0; i < rows.size() && i < shownRows; ++i)
        out.append(fromEntry(rows[i]));
    return out;
}

QList<Picked> AccountPickerState::remembered() const
{
    if (AppSession::offline())
        return {};
    if (customers()) {
        const auto rows = Data::peekAccountList(directoryTp());
        return rows ? fromCustomers(*rows) : QList<Picked>();
    }
    const auto rows = Data::peekEntryList(scope);
    return rows ? fromEntries(*rows) : QList<Picked>();
}

QList<Picked> AccountPickerState::shown(const QList<Picked> &found) const
{
    QList<Picked> out;
    for (qsizetype i = 0; i < found.size() && i < shownRows; ++i) {
        // Offline, a balance of 100 with a queued change of -30 is shown as 70. Online the change
        // is taken as 0 and the row goes out as found, even if effects still holds values.
        const double change = offline ? effects.value(found[i].accountId) : 0.0;
        out.append(change != 0 ? found[i].withBalance(found[i].balance + change) : found[i]);
    }
    return out;
}

QString AccountPickerState::balanceText(const Picked &row) const
{
    return (offline ? QStringLiteral("≈ ") : QString()) + Fmt::n(row.balance);
}
