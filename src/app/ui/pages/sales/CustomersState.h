#pragma once

#include "data/Data.h"
#include "net/AddCustomerResponse.h"
#include "net/PartyRow.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The customer directory without its widgets: the rows read, the rows the
// filter keeps, and each row's name, phone and balance as the list shows them.
struct CustomersState {
    QList<PartyRow> allRows;
    QList<PartyRow> rows;
    // Offline only: the balance changes of the documents still in the queue.
    Data::Effects effects;
    bool offline = false;
    bool busy = false;
    bool adding = false;

    // The directory and, offline, the queue's effects; raises what the read raises.
    QCoro::Task<> _load();
    // Adds the customer (queued offline) and, when it was taken, reads the
    // directory again with the effects as they were; the answer stays in `added`.
    // A failed re-read leaves the rows as they were and sets `refreshFailed`.
    QCoro::Task<> _add(QString name, QString mobile, QString taxNum, QString address, QString city);
    std::optional<AddCustomerResponse> added;
    bool refreshFailed = false;
    // Keeps the rows in which every word of the text stands in a name, number, phone or tax number.
    void _filter(const QString &text);

    QString balanceText(const PartyRow &row) const;
    double balanceOf(const PartyRow &row) const;

    static QString nameOf(const PartyRow &row);
    static QString phoneOf(const PartyRow &row);
    // Made on the device and not yet sent: the server knows no statement of it.
    static bool notPushed(const PartyRow &row) { return row.aid() < -899999; }
};
