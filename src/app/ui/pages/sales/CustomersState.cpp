/*
 * Reads the customer rows into one list and copies those that match a text into a second. Neither
 * a read nor an add touches the second list, so the filter has to run after them before new rows
 * appear in it. The offline flag taken during the read also decides whether balances get their
 * queued change and the "≈ " mark.
 */
#include "ui/pages/sales/CustomersState.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "data/CustomersList.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/TextOf.h"

#include <QStringList>

namespace {

QString firstFilled(const std::optional<QString> &first, const std::optional<QString> &second)
{
    // Trimming only tests for blankness: the chosen text is returned with its own spaces.
    if (!textOf(first).trimmed().isEmpty())
        return *first;
    return textOf(second).trimmed().isEmpty() ? QString() : *second;
}

QStringList searchedFields(const PartyRow &row)
{
    return {textOf(row.arName()), textOf(row.enName()), textOf(row.no()),
            textOf(row.phone()),  textOf(row.mobile()), textOf(row.taxNum())};
}

}

QCoro::Task<> CustomersState::_load()
{
    const QList<PartyRow> read = co_await Data::customers();
    allRows = read;
    offline = AppSession::offline();
    // Emptied before the second wait, so changes from an earlier offline read are not added to the
    // new rows.
    effects.clear();
    if (offline) {
        const Data::Effects pending = co_await Data::pendingBalanceEffects(customersList());
        effects = pending;
    }
}

QCoro::Task<> CustomersState::_add(QString name, QString mobile, QString taxNum, QString address, QString city)
{
    added.reset();
    refreshFailed = false;
    const AddCustomerResponse answer = co_await Data::addCustomer(name, mobile, taxNum, address, city);
    added = answer;
    if (!answer.ok())
        co_return;
    const std::optional<QList<PartyRow>> read = co_await Attempt::orNothing(Data::customers());
    if (read)
        allRows = *read;
    else
        refreshFailed = true;
}

void CustomersState::_filter(const QString &text)
{
    rows.clear();
    for (const PartyRow &row : std::as_const(allRows))
        if (Data::tokenHas(text, searchedFields(row)))
            rows.append(row);
}

double CustomersState::balanceOf(const PartyRow &row) const
{
    // A zero balance falls back to accBalance: with 0 and 50, and a queued change of -20, offline
    // shows 30.
    const double listed = row.balance() != 0 ? row.balance() : row.accBalance();
    return offline ? listed + effects.value(row.aid()) : listed;
}

QString CustomersState::balanceText(const PartyRow &row) const
{
    return (offline ? QStringLiteral("≈ ") : QString()) + Fmt::n(balanceOf(row));
}

QString CustomersState::nameOf(const PartyRow &row)
{
    if (L::lang() == QLatin1String("ar"))
        return firstFilled(row.arName(), row.enName());
    return firstFilled(row.enName(), row.arName());
}

QString CustomersState::phoneOf(const PartyRow &row) { return firstFilled(row.mobile(), row.phone()); }
