#include "DayRun.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <signal.h>

namespace {

using namespace day_run;

// Every process below `root` with its parent, found by the parents /proc gives.
QList<std::pair<qint64, qint64>> descendantsOf(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the second field after the name, which ends at the last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(pid);
    }
    QList<std::pair<qint64, qint64>> found;
    QList<qint64> next{root};
    while (!next.isEmpty()) {
        const qint64 parent = next.takeFirst();
        for (const qint64 child : children.value(parent)) {
            found.append({child, parent});
            next.append(child);
        }
    }
    return found;
}

bool isZygote(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains("--type=zygote");
}

// Sends the signal to every renderer of the program's embedded browser, the processes its
// zygote forks (they keep the zygote's command line); how many got it.
int signalRenderers(qint64 program, int signal)
{
    // An ended program's id reads 0, whose descendants are every process on the machine.
    if (program <= 0)
        return 0;
    int sent = 0;
    for (const auto &[pid, parent] : descendantsOf(program))
        if (parent != program && isZygote(parent) && ::kill(pid_t(pid), signal) == 0)
            ++sent;
    return sent;
}

// The program's own browser process dies in the middle of a print, as a crash
// or the system's memory killer would end it: the user reads why in their own
// language, the program runs on, and the next print comes out whole.
TEST_F(DayRun, ABrowserKilledInTheMiddleOfAPrintFailsInTheUsersWordsAndTheNextPrintComesOut)
{
    REQUIRE_CUPS();
    picturesWanted = false;
    ProgramDriver &p = start();
    signInOnline();
    loadForOffline();
    chooseReceiptPrinter();
    scanASaleToCheckout();
    ASSERT_TRUE(p.click("chk.payprint"));
    ASSERT_TRUE(p.waitTop("prn.page")) << p.texts().toStdString();
    declineSendingByMessage();
    previewReceiptDesign();

    // Held still first, the print is surely under way in it when it dies.
    ASSERT_GT(signalRenderers(p.processId(), SIGSTOP), 0) << "the program's browser has a renderer process";
    CupsCapture capture;
    ASSERT_TRUE(p.click("prn.print"));
    ASSERT_GT(signalRenderers(p.processId(), SIGKILL), 0);
    // Held still, it dies while the print measures the page: the preview says the print
    // service stopped, not only that the print failed.
    ASSERT_TRUE(p.waitText(L::t("prn.hostDown"), 60000)) << p.texts().toStdString();
    EXPECT_FALSE(p.texts().contains(L::t("prn.printFail")));
    EXPECT_TRUE(p.picture("print-browser-killed-ar.png", folder.root()));
    ASSERT_TRUE(p.click("dlg.ok"));
    ASSERT_TRUE(p.waitTop("prn.page")) << "the program runs on";
    EXPECT_FALSE(capture.nextOn(receiptQueue, 0ms)) << "nothing was printed by the print that failed";

    ASSERT_TRUE(p.waitEnabled("prn.print", 60000));
    ASSERT_TRUE(p.click("prn.print"));
    const std::optional<QByteArray> job = capture.nextOn(receiptQueue, 120s);
    ASSERT_TRUE(job) << "the next print reached the receipt printer";
    const QImage receipt = keepReceipt(*job);
    EXPECT_EQ(receipt.width(), 576) << "the printer's 80 mm of dots";
    EXPECT_GT(inkedRows(receipt), 40) << "the receipt's text is printed";
    EXPECT_TRUE(p.waitEnabled("prn.print", 60000)) << "the print is over and the program still runs";
}

}
