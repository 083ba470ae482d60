#pragma once

#include "data/FreshResult.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the data-repair dialog shows, apart from its widgets: whether work
// runs, the last outcome, and the texts of the fresh start's question and
// outcome.
struct DataRepairState {
    bool busy = false;
    // None: not checked here yet; true: sound, or a fresh start completed; false: the check failed.
    std::optional<bool> ok;
    // The outcome of a fresh start, shown in the success box.
    std::optional<QString> message;
    std::optional<QString> detail;
    // What stands in the way, first in the dialog: damage, or storage that refuses for now.
    std::optional<QString> cause;

    bool offersCheck() const { return ok != true; }
    bool offersFresh() const { return ok == false; }

    // The lines of the question before a fresh start, from what it would carry
    // (none for a table that cannot be read).
    static QStringList question(std::optional<qint64> ops, std::optional<qint64> counts);
    // The lines of the outcome of a completed fresh start.
    static QStringList outcome(const FreshResult &result, bool online);
};
