/*
 * Builds the lines of the question before a fresh start and of its outcome, passing the two tables
 * through the same rule so that both texts treat them alike.
 */
#include "ui/DataRepairState.h"

#include "core/L.h"

namespace {

// One line for a table: lost when it cannot be read, its count when there is any, else none.
void addTable(QStringList &lines, std::optional<qint64> rows, const QString &lostKey, const QString &countKey)
{
    // For example, no value adds the "lost" line, 0 adds nothing, and 3 adds the count line with 3
    // filled in.
    if (!rows)
        lines << L::t(lostKey);
    else if (*rows > 0)
        lines << L::f(countKey, {*rows});
}

// A negative count stands for a table that could not be read: -1 becomes no value and so gives the
// "lost" line, while 0 remains a count.
std::optional<qint64> readable(qint64 carried) { return carried < 0 ? std::nullopt : std::optional<qint64>(carried); }

}

QStringList DataRepairState::question(std::optional<qint64> ops, std::optional<qint64> counts)
{
    QStringList lines{L::t(QStringLiteral("rep.freshAsk"))};
    addTable(lines, ops, QStringLiteral("rep.unsentLost"), QStringLiteral("rep.unsent"));
    addTable(lines, counts, QStringLiteral("rep.countsLost"), QStringLiteral("rep.counts"));
    return lines;
}

QStringList DataRepairState::outcome(const FreshResult &result, bool online)
{
    QStringList lines{L::t(online ? QStringLiteral("rep.freshDone") : QStringLiteral("rep.freshSignIn"))};
    addTable(lines, readable(result.ops), QStringLiteral("rep.unsentLost"), QStringLiteral("rep.unsent"));
    addTable(lines, readable(result.counts), QStringLiteral("rep.countsLost"), QStringLiteral("rep.counts"));
    if (result.lossy)
        lines << L::t(QStringLiteral("rep.partial"));
    return lines;
}
