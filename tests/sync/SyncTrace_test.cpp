/*
 * Checks the trace of synchronisation steps that SyncTrace keeps twice: in memory, capped at 400
 * lines and stamped with the time, and in sync.log, stamped with date and time. A clock fixed at
 * one moment lets the expectations spell both stamps out. Tests that expect a file call
 * AppPaths::dataSync first, because lines reach the disk only once the data folder is known. The
 * report tests then read back the text that exportText builds from session, settings, queue,
 * memory and file.
 */
#include "core/AppPaths.h"
#include "core/SafeText.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "sync/SyncTrace.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <gtest/gtest.h>

using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

class SyncTraceTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(Settings::init()); }
    QString logPath() const { return dir.dataFolder() + "/sync.log"; }
    // Relies on every line ending in a line break: "a\nb\n" splits into a, b and an empty piece,
    // and the last piece is dropped. A file without a final break would lose its last real line
    // here. A file that can't be opened gives an empty list.
    QStringList fileLines() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        lines.removeLast();
        return lines;
    }
    // Replaces whatever the log held. The file closes when the function returns, so the bytes are
    // on disk before SyncTrace appends to them. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void writeFile(const QByteArray &bytes) const
    {
        QFile f(logPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TempDataDir dir;
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7))};
};

}

TEST_F(SyncTraceTest, LinesAreStampedInMemoryAndFile)
{
    AppPaths::dataSync();
    SyncTrace::begin("دورة");
    SyncTrace::line("تم");
    EXPECT_EQ(SyncTrace::lines(), QStringList({"09:05:07  ════ دورة ════", "09:05:07  تم"}));
    EXPECT_EQ(fileLines(), QStringList({"2026-03-14 09:05:07  ════ دورة ════", "2026-03-14 09:05:07  تم"}));
}

TEST_F(SyncTraceTest, BeforeTheDataFolderIsKnownLinesStayInMemory)
{
    // With the folder forgotten there is no path to write to, so the line must be kept in memory
    // without failing or creating a file.
    AppPaths::resetForTest();
    SyncTrace::line("early");
    EXPECT_EQ(SyncTrace::lines().size(), 1);
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(SyncTraceTest, MemoryKeepsTheLatest400)
{
    for (int i = 1; i <= 401; ++i)
        SyncTrace::line(QString::number(i));
    const QStringList lines = SyncTrace::lines();
    ASSERT_EQ(lines.size(), 400);
    EXPECT_EQ(lines.first(), "09:05:07  2");
    EXPECT_EQ(lines.last(), "09:05:07  401");
}

TEST_F(SyncTraceTest, FilePastTheLimitIsCutToItsNewerHalf)
{
    AppPaths::dataSync();
    // The first size is exactly the limit and keeps all 1,001 old lines; one byte more triggers
    // the cut. The half is counted in lines: 500 go and 501 stay.
    struct Case {
        qint64 size;
        qsizetype keptOld;
    } cases[] = {{307200, 1001}, {307201, 501}};
    for (const Case &c : cases) {
        QByteArray bytes;
        for (int i = 0; i < 1000; ++i)
            bytes += "old " + QByteArray::number(i).rightJustified(4, '0') + ' ' + QByteArray(296, 'x') + '\n';
        // Fills the file up to the exact size. A thousand lines of 306 bytes make 306,000, so for
        // 307,200 the last line gets 1,199 bytes and its break. The 9 taken off below are the
        // length of its "old last " prefix.
        const qint64 lastLine = c.size - bytes.size() - 1;
        bytes += "old last " + QByteArray(lastLine - 9, 'y') + '\n';
        ASSERT_EQ(bytes.size(), c.size);
        writeFile(bytes);
        SyncTrace::line("new");
        const QStringList lines = fileLines();
        // The extra line is the new one, which is appended whether or not the file was cut.
        ASSERT_EQ(lines.size(), c.keptOld + 1) << c.size;
        EXPECT_TRUE(lines[lines.size() - 2].startsWith("old last")) << c.size;
        EXPECT_EQ(lines.last(), "2026-03-14 09:05:07  new") << c.size;
        if (c.keptOld == 501) {
            EXPECT_TRUE(lines.first().startsWith("old 0500")) << "the first 500 of 1,001 go";
        }
    }
}

TEST_F(SyncTraceTest, LinesAreCleanedBeforeTheyAreStored)
{
    AppPaths::dataSync();
    // A full web address, a numeric address with its port and a bare host name each shrink to a
    // single mark, while the words around them stay. Memory and file are both checked, since both
    // must hold the masked text.
    const struct {
        const char *text;
        const char *stored;
    } cases[] = {
        {"failed at https://erp.example.com/Mobile/Login now", "failed at ••• now"},
        {"connect to 192.168.1.20:56190 timed out", "connect to ••• timed out"},
        {"no answer from cloud.orvanesoft.com", "no answer from •••"},
    };
    for (const auto &c : cases) {
        SyncTrace::line(QString::fromUtf8(c.text));
        EXPECT_EQ(SyncTrace::lines().last(), "09:05:07  " + QString::fromUtf8(c.stored)) << c.text;
        EXPECT_EQ(fileLines().last(), "2026-03-14 09:05:07  " + QString::fromUtf8(c.stored)) << c.text;
    }
}

TEST_F(SyncTraceTest, DescribeAnOperation)
{
    PendingOp op;
    op.id = 12;
    op.kind = "invoice";
    op.tp = 7;
    op.prop = 2;
    op.descr = "فاتورة";
    op.total = 1250.5;
    // The 59 seconds show that the time is cut to the minute, not rounded: 08:07:59 reads 08:07.
    op.createdAt = QDateTime(QDate(2026, 3, 4), QTime(8, 7, 59));
    EXPECT_EQ(SyncTrace::describe(op), "#12 invoice/tp7/prop2 «فاتورة» 1250.5 (2026-03-04 08:07)");
}

TEST_F(SyncTraceTest, ReportWithNothingLoggedAndNoFile)
{
    // The empty queue and the empty step list each get a placeholder, but with no log file its
    // whole section is left out.
    const QString report = runTask(SyncTrace::exportText());
    EXPECT_EQ(report, "Qel Didov — تقرير ترحيل الحركات 2026-03-14 09:05:07\n"
                      "الخادم: سحابي   المكدّس: QtNetwork\n"
                      "النطاق الحالي: (بلا جلسة)   الوضع: متصل   جلسة: لا\n"
                      "التحديث التلقائي: موقوف   معلّق الآن: 0\n"
                      "صندوق الصادر على هذا الجهاز:\n"
                      "   (فارغ)\n"
                      "\n"
                      "== سجل الخطوات ==\n"
                      "(لا خطوات في هذه الجلسة)\n");
}

TEST_F(SyncTraceTest, ReportWithSessionQueueMemoryAndFile)
{
    Settings::put("ConnMode", QString("local"));
    AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true})")), "Demo", "Ali", true);
    // The report gets these two values through hooks, so no sync service is needed. The 2 pending
    // come from here, while the rows per scope are counted from the queue itself.
    SyncTrace::autoEnabled = [] { return true; };
    SyncTrace::pendingCount = [] { return qint64(2); };
    PendingOp op;
    op.kind = "invoice";
    for (const char *scope : {"demo:ali", "demo:ali", "demo:sara"}) {
        op.scope = scope;
        runTask(LocalStore::enqueue(op));
    }
    AppPaths::dataSync();
    // Written straight to the file, past the cleaning that line() does, so the address in f1 can
    // only be masked by the export. The step logged next makes 151 lines, which puts the last one
    // at report[162].
    QByteArray old = "f1 via 10.0.0.7\n";
    for (int i = 2; i <= 150; ++i)
        old += "f" + QByteArray::number(i) + '\n';
    writeFile(old);
    SafeText::addHost("secret.host");
    SyncTrace::line("step secret.host");

    const QStringList report = runTask(SyncTrace::exportText()).split('\n');
    EXPECT_EQ(report[1], "الخادم: محلي   المكدّس: QtNetwork");
    EXPECT_EQ(report[2], "النطاق الحالي: demo:ali   الوضع: دون اتصال   جلسة: نعم");
    EXPECT_EQ(report[3], "التحديث التلقائي: مفعّل   معلّق الآن: 2");
    // The session's own scope is marked as current. Operations of another scope carry a warning
    // that this sign-in will not send them.
    EXPECT_EQ(report[5], "   demo:ali = 2   ← النطاق الحالي");
    EXPECT_EQ(report[6], "   demo:sara = 1   ← ⚠ نطاق آخر: لا يُرحَّل بهذا الدخول");
    EXPECT_EQ(report[9], "09:05:07  step •••");
    EXPECT_EQ(report[10], "");
    EXPECT_EQ(report[11], "== الملف (آخر 151 سطراً) ==");
    EXPECT_EQ(report[12], "f1 via •••") << "the file's lines are cleaned again";
    EXPECT_EQ(report[162], "2026-03-14 09:05:07  step •••");

    // 151 lines and 100 more make 251. The report shows the last 200, so the first 51 are left out
    // and f52 leads.
    for (int i = 0; i < 100; ++i)
        SyncTrace::line("more secret.host");
    const QStringList longer = runTask(SyncTrace::exportText()).split('\n');
    const qsizetype head = longer.indexOf("== الملف (آخر 200 سطراً) ==");
    ASSERT_GT(head, 0);
    EXPECT_EQ(longer[head + 1], "f52");
    EXPECT_EQ(longer.size(), head + 1 + 200 + 1) << "the report ends with its last line break";
}

TEST_F(SyncTraceTest, ReportNamesAnUnreadableQueue)
{
    // A queue that can't be read must not cost the user the report: the error text takes the place
    // of the rows.
    runTask(LocalStore::db())->conn().exec(R"(DROP TABLE "PendingOp")");
    const QString report = runTask(SyncTrace::exportText());
    EXPECT_TRUE(report.contains("صندوق الصادر على هذا الجهاز:\n   تعذّرت قراءة الصندوق: ")) << report.toStdString();
    EXPECT_TRUE(report.contains("PendingOp"));
}

TEST_F(SyncTraceTest, ClearEmptiesMemoryAndRemovesTheFile)
{
    AppPaths::dataSync();
    SyncTrace::line("x");
    ASSERT_TRUE(QFile::exists(logPath()));
    SyncTrace::clear();
    EXPECT_TRUE(SyncTrace::lines().isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(SyncTraceTest, ReportCountsOnlyAnAcceptedSignInAsASession)
{
    const struct {
        const char *answer;
        const char *line;
    } cases[] = {
        {nullptr, "النطاق الحالي: (بلا جلسة)   الوضع: متصل   جلسة: لا"},
        {R"({"ok":false})", "النطاق الحالي: demo:ali   الوضع: متصل   جلسة: لا"},
        {R"({"ok":true})", "النطاق الحالي: demo:ali   الوضع: متصل   جلسة: نعم"},
    };
    for (const auto &c : cases) {
        // Without the reset, the sign-in of one case would still be there in the next.
        AppSession::resetForTest();
        // A refused answer still sets the scope, so the report names demo:ali and yet says there
        // is no session.
        if (c.answer)
            AppSession::signIn(LoginResponse(Js::parse(c.answer)), "Demo", "Ali", false);
        const QStringList report = runTask(SyncTrace::exportText()).split('\n');
        EXPECT_EQ(report[2], QString::fromUtf8(c.line)) << (c.answer ? c.answer : "no answer");
    }
}
