/*
 * Keeps a readable log of the synchronisation steps in two places: a bounded list in memory for
 * this run and a size-limited file that outlasts it. Each step goes through line(), which cleans
 * the text once and writes it to both, and exportText() joins the current state, the queue counts,
 * the list and the end of the file into one report. The autoEnabled and pendingCount hooks are
 * filled in by SyncService::init, which spares this code from including that class.
 */
#include "sync/SyncTrace.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/OwnerOnly.h"
#include "core/SafeText.h"
#include "data/LocalStore.h"
#include "net/Api.h"
#include "net/NetLog.h"
#include "session/AppSession.h"

#include <QFile>
#include <QSaveFile>

namespace {

QStringList fileLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split('\n');
    // Each written line ends in a newline, so the split leaves an empty last piece: "a\nb\n" gives
    // "a", "b" and "". An empty file gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool rewrite(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failure
    // midway leaves the old log whole. Permissions are set before any text is written.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(OwnerOnly::permissions))
        return false;
    for (const QString &l : lines)
        out.write((l + '\n').toUtf8());
    return out.commit();
}

void cutToNewerHalf(const QString &path)
{
    QFile in(path);
    if (!in.exists() || in.size() <= SyncTrace::fileLimit || !in.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = fileLines(in.readAll());
    // Closed before the rewrite, since Windows does not replace a file that is still open.
    in.close();
    // Of 1001 lines the first 500 are dropped and 501 stay. If the rewrite fails, the log simply
    // remains over the limit and appending goes on.
    rewrite(path, lines.mid(lines.size() / 2));
}

}

QStringList &SyncTrace::memory()
{
    static QStringList lines;
    return lines;
}

QStringList SyncTrace::lines() { return memory(); }

QString SyncTrace::filePath()
{
    // An empty path means the data folder is not known yet; the steps are then kept in memory
    // only.
    const QString folder = AppPaths::dataIfKnown();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/sync.log");
}

void SyncTrace::appendToFile(const QString &path, const QString &stamped)
{
    // The cut must come before the file is opened for appending, because it puts a new file in
    // place of the old one.
    cutToNewerHalf(path);
    QFile out(path);
    if (!OwnerOnly::openAppend(out))
        return;
    out.write((stamped + '\n').toUtf8());
    out.flush();
}

void SyncTrace::line(const QString &text)
{
    try {
        const QString cleaned = SafeText::clean(text);
        const QDateTime now = Clock::now();
        QStringList &lines = memory();
        // Memory comes first, so a step is still in the report when writing the file fails. One
        // reading of the clock serves both copies.
        lines.append(NetLog::hms(now) + "  " + cleaned);
        // Removes just the surplus from the front, so the newest memoryLines entries remain.
        if (lines.size() > memoryLines)
            lines.remove(0, lines.size() - memoryLines);
        const QString path = filePath();
        if (!path.isEmpty())
            appendToFile(path, NetLog::stamp(now) + "  " + cleaned);
    } catch (...) {
        // Logging must never break the work it records.
    }
}

void SyncTrace::begin(const QString &title) { line(QStringLiteral("════ ") + title + QStringLiteral(" ════")); }

QString SyncTrace::describe(const PendingOp &op)
{
    // The arg() call with several strings fills all places in one pass, so a "%1" inside the
    // user's description is not taken for a placeholder.
    return QStringLiteral("#%1 %2/tp%3/prop%4 «%5» %6 (%7)")
        .arg(QString::number(op.id), op.kind, QString::number(op.tp), QString::number(op.prop), op.descr,
             Fmt::upTo(op.total), op.createdAt.local().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

QCoro::Task<QString> SyncTrace::exportText()
{
    const QString scope = AppSession::scope();
    QStringList out;
    out << QStringLiteral("Qel Didov — تقرير ترحيل الحركات ") + NetLog::stamp(Clock::now());
    out << QStringLiteral("الخادم: ") + (Api::isLocalMode() ? QStringLiteral("محلي") : QStringLiteral("سحابي")) +
               QStringLiteral("   المكدّس: QtNetwork");
    out << QStringLiteral("النطاق الحالي: ") + (scope.isEmpty() ? QStringLiteral("(بلا جلسة)") : scope) +
               QStringLiteral("   الوضع: ") +
               (AppSession::offline() ? QStringLiteral("دون اتصال") : QStringLiteral("متصل")) +
               QStringLiteral("   جلسة: ") + (AppSession::hasSession() ? QStringLiteral("نعم") : QStringLiteral("لا"));
    out << QStringLiteral("التحديث التلقائي: ") + (autoEnabled() ? QStringLiteral("مفعّل") : QStringLiteral("موقوف")) +
               QStringLiteral("   معلّق الآن: ") + QString::number(pendingCount());

    out << QStringLiteral("صندوق الصادر على هذا الجهاز:");
    try {
        const QList<ScopeCount> scopes = co_await LocalStore::pendingScopes();
        if (scopes.isEmpty())
            out << QStringLiteral("   (فارغ)");
        for (const ScopeCount &s : scopes) {
            const bool current = s.scope == scope.toLower();
            out << QStringLiteral("   ") + s.scope + QStringLiteral(" = ") + QString::number(s.cnt) +
                       (current ? QStringLiteral("   ← النطاق الحالي")
                                : QStringLiteral("   ← ⚠ نطاق آخر: لا يُرحَّل بهذا الدخول"));
        }
    } catch (...) {
        // An unreadable queue becomes a line of the report, so the steps below, which may explain
        // the fault, are still exported.
        out << QStringLiteral("   تعذّرت قراءة الصندوق: ") + Crash::describe(std::current_exception());
    }

    out << QString() << QStringLiteral("== سجل الخطوات ==");
    if (memory().isEmpty())
        out << QStringLiteral("(لا خطوات في هذه الجلسة)");
    out << memory();

    QFile file(filePath());
    if (!filePath().isEmpty() && file.exists() && file.open(QIODevice::ReadOnly)) {
        const QStringList lines = fileLines(file.readAll());
        // The max() covers a file shorter than reportFileLines, which is then taken whole; the
        // heading shows the number of lines really included.
        const QStringList tail = lines.mid(std::max<qsizetype>(0, lines.size() - reportFileLines));
        out << QString() << QStringLiteral("== الملف (آخر %1 سطراً) ==").arg(tail.size());
        for (const QString &l : tail)
            out << SafeText::clean(l);
    }
    co_return out.join('\n') + '\n';
}

void SyncTrace::clear()
{
    // Both copies go, or the next report would still show the old steps from the file.
    memory().clear();
    const QString path = filePath();
    if (!path.isEmpty())
        QFile::remove(path);
}

void SyncTrace::resetForTest()
{
    memory().clear();
    // The hooks get harmless answers instead of being emptied, because calling an empty
    // std::function throws.
    autoEnabled = [] { return false; };
    pendingCount = [] { return qint64(0); };
}
