#pragma once

#include "net/SrvVisitRow.h"

#include <QList>
#include <QString>

// What the technician's visit list holds, and the texts of its rows. No widgets.
struct SrvVisitsPageState {
    QList<SrvVisitRow> rows;
    // A fetch is running.
    bool loading = false;
    // A fetch has succeeded at least once.
    bool loaded = false;

    bool showsEmptyNote() const { return loaded && !loading && rows.isEmpty(); }

    // "VisNo — CustName", either part empty when absent.
    static QString titleLine(const SrvVisitRow &row);
    // Site and device that are not blank, joined with "  ·  ".
    static QString placeLine(const SrvVisitRow &row);
    // Planned date, window and type that are not blank, joined with "  ·  ".
    static QString planLine(const SrvVisitRow &row);
    // The title of the visit screen opened from the row.
    static QString visitTitle(const SrvVisitRow &row);
};
