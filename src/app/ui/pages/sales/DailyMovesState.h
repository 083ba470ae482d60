#pragma once

#include "net/DailyMoveRow.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>

// The documents of a period grouped by type, without their widgets: from the
// server, or from the queue while offline.
struct DailyMovesState {
    // One line of the list: a type's title with its count and total, or one document.
    struct Line {
        bool title = false;
        qint64 tp = 0;
        // The document in `moves`, or the first one of the type for a title.
        int move = 0;
        int count = 0;
        double total = 0;
        // Within its type, every second document stands on the background.
        bool alternate = false;
    };

    // Both today, taken once: a page left open over midnight keeps its day.
    QDate from;
    QDate to;
    QList<DailyMoveRow> moves;
    bool busy = false;
    bool loaded = false;

    DailyMovesState();

    // The user's branch over the period; deleted documents dropped. Raises what the read raises.
    QCoro::Task<> _load();
    // The types in the order each first occurs, each title followed by its documents in order.
    QList<Line> _items() const;
    double total() const;

    static QColor _tpColor(qint64 tp);
    static QString titleOf(const DailyMoveRow &first, int count);
    static QString documentOf(const DailyMoveRow &move);
    // The date, the document text and the branch, the blank ones left out.
    static QString detailOf(const DailyMoveRow &move);
};
