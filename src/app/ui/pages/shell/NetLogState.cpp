/*
 * Turns a snapshot of the network log into the text rows of the list. rows puts one block of
 * statistics per path first, in the order NetLog::byPath gives them, then the heading and the
 * latest requests. pathBlock and entryLine compose the texts.
 */
#include "ui/pages/shell/NetLogState.h"

#include "core/L.h"
#include "net/NetLog.h"

#include <algorithm>

QList<NetLogRow> NetLogState::rows(const QList<NetLogEntry> &entries)
{
    QList<NetLogRow> out;
    for (const auto &[path, group] : NetLog::byPath(entries))
        out.append({NetLogRow::Kind::Path, pathBlock(path, group), false});
    if (entries.isEmpty())
        return out;
    out.append({NetLogRow::Kind::Heading, L::t(QStringLiteral("net.rawTitle")), false});
    // The walk goes back from the end of the snapshot and stops after shownEntries rows. With 75
    // entries oldestShown is 15, so indices 74 down to 15 are listed; with 60 or fewer it is 0 and
    // all are listed.
    const qsizetype oldestShown = std::max<qsizetype>(0, entries.size() - shownEntries);
    for (qsizetype i = entries.size() - 1; i >= oldestShown; --i)
        out.append({NetLogRow::Kind::Entry, entryLine(entries[i]), entries[i].fail});
    return out;
}

QString NetLogState::pathBlock(const QString &path, const QList<NetLogEntry> &entries)
{
    qint64 ttfb = 0, ttfbMax = 0, xfer = 0, bytes = 0, fails = 0;
    for (const NetLogEntry &e : entries) {
        ttfb += e.ttfbMs;
        ttfbMax = std::max(ttfbMax, e.ttfbMs);
        xfer += e.xferMs;
        bytes += e.bytes;
        fails += e.fail ? 1 : 0;
    }
    const qint64 count = entries.size();
    // Whole-number division: 550 ms over 3 requests gives 183. An empty group gives 0 instead of
    // dividing by zero.
    const auto average = [count](qint64 sum) { return count ? sum / count : 0; };
    QString line = "n=" + QString::number(count) + " · ttfb " + QString::number(average(ttfb)) + "ms (max " + QString::number(ttfbMax) + ") · xfer "
        + QString::number(average(xfer)) + "ms · " + NetLog::kb(bytes) + " KB";
    if (fails > 0)
        line += " · FAIL " + QString::number(fails);
    return path + '\n' + line;
}

QString NetLogState::entryLine(const NetLogEntry &entry)
{
    QString line = NetLog::hms(entry.at) + ' ' + entry.path + ' ' + (entry.fail ? QStringLiteral("FAIL") : QString::number(entry.status))
        + " · ttfb " + QString::number(entry.ttfbMs) + " · xfer " + QString::number(entry.xferMs) + " · " + NetLog::kb(entry.bytes) + "KB";
    // The error text goes on an indented line of its own within the same row.
    if (entry.err && !entry.err->isEmpty())
        line += "\n    " + *entry.err;
    return line;
}
