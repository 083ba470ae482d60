#include "DayRun.h"
#include "XWindows.h"

#include "runner/AppWindow.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>

namespace {

using namespace day_run;

// The whole screen as the X server shows it now.
QByteArray screenPng()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QGuiApplication::primaryScreen()->grabWindow(0).save(&buffer, "PNG");
    return png;
}

// The GL drivers mapped into the process: a GL context made loads its vendor's library.
QStringList glDriversOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no map of the process)")};
    QStringList drivers;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString file = QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
        const QString name = QFileInfo(file).fileName();
        if ((name.startsWith(QLatin1String("libGLX_")) || name.startsWith(QLatin1String("libEGL_"))
             || name.endsWith(QLatin1String("_dri.so")))
            && !drivers.contains(name))
            drivers.append(name);
    }
    return drivers;
}

// Off X it stops before the day's server and folder are made: a failure under
// scripts/test, whose xcb. entries run it on the test X server, else a skip.
class DayOnX : public DayRun {
protected:
    void SetUp() override
    {
        QEL_NEED_SERVICE(x_windows::onX(), "the xcb platform on the test X server (the xcb. entries)");
        DayRun::SetUp();
        setUp = true;
    }
    void TearDown() override
    {
        if (setUp)
            DayRun::TearDown();
    }
    bool setUp = false;
};

// The print host's browser draws without GL, so a start makes no GL context: on a machine
// whose driver is slow to load, every start would pay for a first print that may never come.
TEST_F(DayOnX, AStartLoadsNoGlDriver)
{
    ProgramDriver &p = start();
    ASSERT_TRUE(day_steps::loginReady(p)) << p.texts().toStdString();
    EXPECT_EQ(glDriversOf(p.processId()), QStringList()) << "GL drivers the start loaded";
}

// On a real window system the print host's browser must not show: a window of
// its own would land over the program, take the user's clicks and draw only
// while it stays uncovered. The X server is watched from the start to the
// receipt's arrival at the printer.
TEST_F(DayOnX, TheCountersReceiptPrintsWithNoWindowBesideTheMainOneAndItsDialogs)
{
    REQUIRE_CUPS();
    picturesWanted = false;
    ProgramDriver &p = start();
    x_windows::Watch watch(p.processId(), QString::fromLatin1(AppWindow::title));
    signInOnline();
    loadForOffline();
    chooseReceiptPrinter();

    QElapsedTimer sinceDesign;
    qint64 previewMs = -1;
    bool previewFailed = true;
    previewShown = [&] {
        previewMs = sinceDesign.elapsed();
        previewFailed = p.shown("prn.viewFail") || !p.shown("prn.view");
        test_support::saveArtifact("screen-print-xcb-preview-ar.png", screenPng());
    };
    printing = [&] { test_support::saveArtifact("screen-print-xcb-desktop.png", screenPng()); };
    sinceDesign.start();
    const std::optional<QByteArray> job = sellOnline(true);
    watch.Stop();

    ASSERT_TRUE(watch.connected()) << "the test X server";
    EXPECT_GT(watch.mainSeen(), 0) << "the main window was on screen";
    EXPECT_TRUE(watch.strays().isEmpty()) << "windows of the program besides the main one and its dialogs:\n"
                                          << watch.strays().join('\n').toStdString();
    // A picture not drawn within the engine's deadlines shows as the view's failure text.
    EXPECT_FALSE(previewFailed) << "the preview drew the receipt within its deadline";
    ASSERT_TRUE(job) << "the receipt reached the test cupsd";
    EXPECT_EQ(keepReceipt(*job).width(), 576) << "the printer's 80 mm of dots";
    EXPECT_TRUE(p.waitTop("main")) << "the program runs on after the print";
    std::printf("[ on X ] %d samples every %lld ms; the receipt's preview showed %lld ms after the sale began\n",
                watch.samples(), static_cast<long long>(x_windows::Watch::every.count()), static_cast<long long>(previewMs));
}

}
