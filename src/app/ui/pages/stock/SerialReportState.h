#pragma once

#include "net/SerialReportRow.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QStringList>

// The movements of serial-numbered items over a date range, narrowed by a
// serial text and one document type; read from the server only.
class SerialReportState {
public:
    // All types first, then the shared type codes.
    static const QList<qint64> typeCodes;

    QDate from;
    QDate to;
    int typeIndex = 0;
    QList<SerialReportRow> rows;
    bool busy = false;
    bool loaded = false;

    SerialReportState();

    static QStringList typeOptions();
    qint64 typeSent() const;
    // Raises what the server read raises; the rows held stay on a failure.
    QCoro::Task<> _load(QString serialText);

    double totalIn() const;
    double totalOut() const;
    // The serial, the route between the stores and the price, the blank ones left out.
    static QString detailOf(const SerialReportRow &row);
};
