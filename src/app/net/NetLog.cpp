/*
 * Keeps recent exchanges in one process-wide list and turns them into a text report. add cleans
 * the error text and drops the oldest entry past the capacity; the report works from a snapshot,
 * so its summary, per-path groups and raw lines describe the same entries. Both summary and
 * groupLine take their numbers from Figures.
 */
#include "net/NetLog.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/L.h"
#include "core/SafeText.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// Totals over a list of entries. Failed ones count too, so a failure with zero timings lowers the
// averages.
struct Figures {
    qint64 count = 0, ttfbSum = 0, ttfbMax = 0, xferSum = 0, bytes = 0, fails = 0;

    explicit Figures(const QList<NetLogEntry> &entries)
    {
        for (const NetLogEntry &e : entries) {
            ++count;
            ttfbSum += e.ttfbMs;
            ttfbMax = std::max(ttfbMax, e.ttfbMs);
            xferSum += e.xferMs;
            bytes += e.bytes;
            fails += e.fail ? 1 : 0;
        }
    }
    // Whole milliseconds, rounded down: 10 and 11 average to 10. An empty list gives 0 instead of
    // dividing by zero.
    qint64 ttfbAvg() const { return count ? ttfbSum / count : 0; }
    qint64 xferAvg() const { return count ? xferSum / count : 0; }
};

const int crashTailLines = 60;

}

QList<NetLogEntry> &NetLog::_items()
{
    static QList<NetLogEntry> items;
    return items;
}

void NetLog::add(NetLogEntry entry)
{
    // Cleaned before it is stored, so snapshots and the report already hold the cleaned text.
    if (entry.err && !entry.err->isEmpty())
        entry.err = SafeText::clean(*entry.err);
    QList<NetLogEntry> &items = _items();
    items.append(std::move(entry));
    // Each call appends one entry, so removing one is enough to return from 301 to 300.
    if (items.size() > capacity)
        items.removeFirst();
}

QList<NetLogEntry> NetLog::snapshot() { return _items(); }

void NetLog::clear() { _items().clear(); }

QString NetLog::summary(const QList<NetLogEntry> &entries)
{
    if (entries.isEmpty())
        return L::t(QStringLiteral("net.empty"));
    const Figures f(entries);
    return "n=" + QString::number(f.count) + "  ttfb avg " + QString::number(f.ttfbAvg()) + "ms / max " + QString::number(f.ttfbMax) + "ms  xfer avg "
        + QString::number(f.xferAvg()) + "ms  total " + kb(f.bytes) + " KB  fails " + QString::number(f.fails);
}

QList<std::pair<QString, QList<NetLogEntry>>> NetLog::byPath(const QList<NetLogEntry> &entries)
{
    QList<std::pair<QString, QList<NetLogEntry>>> groups;
    // Holds positions in groups, not pointers, since groups may reallocate as it grows. The
    // positions are valid only until the sort.
    QHash<QString, qsizetype> slot;
    for (const NetLogEntry &e : entries) {
        auto it = slot.constFind(e.path);
        if (it == slot.constEnd()) {
            it = slot.insert(e.path, groups.size());
            groups.append({e.path, {}});
        }
        groups[*it].second.append(e);
    }
    // Ranks by time spent in total, not per call: ten calls of 50 ms (500) come before one of 400
    // ms.
    const auto total = [](const QList<NetLogEntry> &list) {
        qint64 sum = 0;
        for (const NetLogEntry &e : list)
            sum += e.ttfbMs + e.xferMs;
        return sum;
    };
    // Stable, so paths with equal totals stay in order of first appearance.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto &a, const auto &b) { return total(a.second) > total(b.second); });
    return groups;
}

QString NetLog::groupLine(const QString &path, const QList<NetLogEntry> &entries)
{
    const Figures f(entries);
    return path + "  n=" + QString::number(f.count) + "  ttfb avg " + QString::number(f.ttfbAvg()) + "ms max " + QString::number(f.ttfbMax)
        + "ms  xfer avg " + QString::number(f.xferAvg()) + "ms  " + kb(f.bytes) + " KB  fails " + QString::number(f.fails);
}

QString NetLog::exportText()
{
    const QList<NetLogEntry> entries = snapshot();
    QString out;
    const auto line = [&out](const QString &text) { out += text + '\n'; };
    line("Qel Didov NetLog " + stamp(Clock::now()));
    // An unset base function yields an empty name, since calling an empty std::function would
    // throw.
    line("Base: " + SafeText::clean(base ? base() : QString()));
    line("Http: QNetworkAccessManager (Qt " + QString::fromLatin1(qVersion()) + ")");
    line(summary(entries));
    line(QString());
    line(QString::fromUtf8("(تفصيل ترحيل الحركات المعلّقة في «تقرير الترحيل» بشاشة الحركات المعلّقة)"));
    line("== By path ==");
    for (const auto &[path, group] : byPath(entries))
        line(groupLine(path, group));
    line(QString());
    line("== Raw (newest first) ==");
    // Entries are appended as they arrive, so walking backwards gives the newest first.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        QString raw = hms(it->at) + "  " + it->path + "  " + (it->fail ? QStringLiteral("FAIL") : QString::number(it->status))
            + "  ttfb " + QString::number(it->ttfbMs) + "ms  xfer " + QString::number(it->xferMs) + "ms  " + kb(it->bytes) + " KB";
        if (it->err && !it->err->isEmpty())
            raw += "  " + *it->err;
        line(raw);
    }
    return out + _crashTail();
}

// The end of the crash log, when there is one; a file that cannot be read adds nothing.
QString NetLog::_crashTail()
{
    const QFileInfo file(Crash::filePath());
    if (!file.exists() || !file.isReadable())
        return {};
    const QStringList lines = Crash::tail(crashTailLines);
    // Shows the number of lines actually returned, which can be below the limit for a short log.
    QString out = "\n== crash.log (last " + QString::number(lines.size()) + " lines) ==\n";
    for (QString line : lines) {
        // Drops the carriage return left when a file with CRLF endings is split at the line feed.
        if (line.endsWith('\r'))
            line.chop(1);
        out += (line.isEmpty() ? line : SafeText::server(line)) + '\n';
    }
    return out;
}

QString NetLog::stamp(const QDateTime &at)
{
    const QDate d = at.date();
    return QString::number(d.year()) + "-" + _two(d.month()) + "-" + _two(d.day()) + " " + hms(at);
}

QString NetLog::hms(const QDateTime &at)
{
    const QTime t = at.time();
    return _two(t.hour()) + ":" + _two(t.minute()) + ":" + _two(t.second());
}

// Pads to two characters, so 7 becomes "07"; longer numbers are left whole.
QString NetLog::_two(qint64 n) { return QString::number(n).rightJustified(2, '0'); }

// Rounds to the nearest KB, halves up: 1536 bytes give 2, and 500 give 0.
QString NetLog::kb(qint64 bytes) { return QString::number(std::llround(double(bytes) / 1024.0)); }

void NetLog::resetForTest()
{
    clear();
    base = [] { return QString(); };
}
