#pragma once

#include "data/Data.h"
#include "data/Picked.h"
#include "net/CustRow.h"
#include "net/EntryAccountRow.h"

#include <QList>
#include <QString>

// The account picker without its widgets: what it lists, the rows it shows and
// how an offline balance is adjusted by the documents still in the queue.
struct AccountPickerState {
    struct Args {
        // "cust": the customer directory of a document type; anything else: entry accounts.
        QString kind = QStringLiteral("cust");
        qint64 tp = 22;
        // Entry accounts: 0 all, 3 customers, 4 suppliers, 1 sub-accounts.
        qint64 scope = 0;
        QString title{};
        bool showScopes = false;
    };

    static constexpr int shownRows = 30;

    explicit AccountPickerState(Args args_) : args(std::move(args_)), scope(args.scope) {}

    Args args;
    qint64 scope;
    QList<Picked> rows;
    bool busy = false;
    bool offline = false;
    Data::Effects effects;
    qint64 generation = 0;

    bool customers() const { return args.kind == QLatin1String("cust"); }
    // A sales return lists the customers of sales.
    qint64 directoryTp() const { return args.tp == 23 ? 22 : args.tp; }
    // The cached list whose queued effects adjust the balances offline.
    QString listKey() const;
    // The rows remembered from earlier in this run; none offline.
    QList<Picked> remembered() const;
    // The first rows of a search, offline balances adjusted.
    QList<Picked> shown(const QList<Picked> &found) const;
    QString balanceText(const Picked &row) const;

    static Picked fromCustomer(const CustRow &row);
    static Picked fromEntry(const EntryAccountRow &row);
    static QList<Picked> fromCustomers(const QList<CustRow> &rows);
    static QList<Picked> fromEntries(const QList<EntryAccountRow> &rows);
};
