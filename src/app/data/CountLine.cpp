/*
 * Builds a counted line from the statement's current row, reading each column by name, with zero
 * or a default time where a number or time is not there.
 */
#include "data/CountLine.h"

#include "data/SqlStmt.h"

namespace {

// The column may come back as a real or a whole number: a whole 3 gives 3.0, and anything else
// gives 0.
double realOrZero(const SqlValue &v)
{
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    return 0;
}

StoredTime timeOrZero(const SqlValue &v)
{
    const auto *ticks = std::get_if<qint64>(&v);
    return ticks ? StoredTime::fromTicks(*ticks) : StoredTime();
}

}

CountLine CountLine::fromRow(const SqlStmt &row)
{
    CountLine line;
    line.id = row.wholeOrNone("Id").value_or(0);
    line.scope = row.text("Scope");
    line.wid = row.wholeOrNone("Wid").value_or(0);
    line.mid = row.wholeOrNone("Mid").value_or(0);
    line.num = row.text("Num");
    line.code = row.text("Code");
    line.name = row.text("Name");
    line.unitName = row.text("UnitName");
    line.qty = realOrZero(row.value("Qty"));
    line.balance = realOrZero(row.value("Balance"));
    line.balanceAt = timeOrZero(row.value("BalanceAt"));
    const SqlValue live = row.value("BalanceLive");
    // Live only when stored as a whole number other than 0; any other kind of value counts as not
    // live.
    line.balanceLive = std::holds_alternative<qint64>(live) && std::get<qint64>(live) != 0;
    line.createdAt = timeOrZero(row.value("CreatedAt"));
    line.updatedAt = timeOrZero(row.value("UpdatedAt"));
    return line;
}
