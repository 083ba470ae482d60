#include "ProgramDriver.h"

#include "fake_server/Server.h"
#include "core/L.h"
#include "support/RunTask.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::runTask;

namespace {

const QString company = QString::fromUtf8("شركة الواحة للتجارة والتوزيع");
const QString customer = QString::fromUtf8("C501 — بقالة محمد العتيبي");

// A day of one user against the fake company: the program runs as a process
// of its own with a data folder that outlives its kills, and is driven only
// through its window.
class DayRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        runTask(L::setLang(QStringLiteral("ar")));
        server.start();
        port = QUrl(server.baseUrl()).port();
        pointAtServer();
    }

    void TearDown() override
    {
        program.reset();
        server.stop();
    }

    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    // The program's settings: the local connection, pointed at the fake company.
    void pointAtServer()
    {
        const QString settings = path("appdata/Orvane Soft/Didov");
        ASSERT_TRUE(QDir().mkpath(settings));
        ASSERT_TRUE(QDir().mkpath(path("runtime")));
        QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QJsonObject values{
            {"ConnMode", QJsonObject{{"kind", "text"}, {"value", "local"}}},
            {"LocalServerUrl", QJsonObject{{"kind", "text"}, {"value", server.baseUrl()}}},
            {"ApiBaseUrlCloudMigrated", QJsonObject{{"kind", "flag"}, {"value", true}}},
        };
        QFile file(QDir(settings).filePath("preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"version", 1}, {"values", values}}).toJson());
    }

    ProgramDriver &start()
    {
        program = std::make_unique<ProgramDriver>(QStringLiteral(QEL_DAY_PROBE), path("runtime"), path("appdata"));
        return *program;
    }

    // The day's screens, numbered in the order the user meets them.
    void picture(const QString &screen)
    {
        const QString name = QStringLiteral("day-%1-%2.png").arg(++pictures, 2, 10, QLatin1Char('0')).arg(screen);
        EXPECT_TRUE(program->picture(name, folder.path())) << name.toStdString();
    }

    // Closes the message boxes standing over the window.
    void dismissMessages()
    {
        while (program->wait("dlg.ok", 1500))
            ASSERT_TRUE(program->click("dlg.ok"));
    }

    void signInOnline()
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.wait("login.btn")) << p.said();
        ASSERT_TRUE(p.click("login.conn"));
        ASSERT_TRUE(p.wait("login.store"));
        ASSERT_TRUE(p.click("login.store"));
        ASSERT_TRUE(p.wait("opt." + company)) << p.texts().toStdString();
        ASSERT_TRUE(p.click("opt." + company));
        ASSERT_TRUE(p.retype("login.user", "admin"));
        ASSERT_TRUE(p.retype("login.pass", "1234"));
        picture("login");
        ASSERT_TRUE(p.click("login.btn"));
        ASSERT_TRUE(p.waitTop("main")) << p.texts().toStdString();
    }

    // The catalogue, customers and stores kept on the device for the road.
    void loadForOffline()
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.click("main.load"));
        const QString done = L::t("main.warmDone").section(QStringLiteral(" ("), 0, 0);
        ASSERT_TRUE(p.waitText(done, 60000)) << p.texts().toStdString();
        dismissMessages();
        picture("home");
    }

    void logVisitOffline(const QString &note)
    {
        ProgramDriver &p = *program;
        ASSERT_TRUE(p.click("tile.visits"));
        ASSERT_TRUE(p.wait("vis.toggle")) << p.texts().toStdString();
        ASSERT_TRUE(p.click("vis.toggle"));
        ASSERT_TRUE(p.wait("vis.cust"));
        ASSERT_TRUE(p.click("vis.cust"));
        ASSERT_TRUE(p.wait("opt." + customer)) << p.texts().toStdString();
        ASSERT_TRUE(p.click("opt." + customer));
        ASSERT_TRUE(p.type("vis.note", note));
        ASSERT_TRUE(p.click("vis.save"));
        ASSERT_TRUE(p.wait("dlg.ok")) << "the visit is kept on the device and says so";
        picture("visit-offline");
        dismissMessages();
        ASSERT_TRUE(p.click("back"));
        ASSERT_TRUE(p.waitTop("main"));
    }

    // Three scans of two items in the main store; the count's foot line after them.
    QString countByScanner()
    {
        ProgramDriver &p = *program;
        EXPECT_TRUE(p.click("tile.jard"));
        EXPECT_TRUE(p.wait("jr.search"));
        const QString twoLines = L::f("jr.count", {2});
        for (const char *code : {"IT-1001", "IT-1002", "IT-1001"})
            EXPECT_TRUE(p.burst(code));
        EXPECT_TRUE(p.waitText(twoLines)) << p.texts().toStdString();
        picture("count");
        const QString foot = p.text("jr.footqty");
        EXPECT_TRUE(p.click("back"));
        EXPECT_TRUE(p.waitTop("main"));
        return foot;
    }

    QTemporaryDir folder;
    fake::Server server;
    int port = 0;
    std::unique_ptr<ProgramDriver> program;
    int pictures = 0;
};

TEST_F(DayRun, AnOfflineDaySurvivesAKillAndReachesTheServerOnce)
{
    start();
    signInOnline();
    loadForOffline();

    server.stop();
    logVisitOffline(QStringLiteral("paid half"));
    const QString counted = countByScanner();
    EXPECT_EQ(counted, L::f("jr.qtyTotal", {QStringLiteral("3.00")}));

    program->kill();
    ProgramDriver &p = start();
    ASSERT_TRUE(p.wait("login.offline")) << p.texts().toStdString();
    ASSERT_TRUE(p.retype("login.pass", "1234"));
    ASSERT_TRUE(p.click("login.offline"));
    ASSERT_TRUE(p.waitTop("main")) << p.texts().toStdString();
    ASSERT_TRUE(p.wait("main.syncbar")) << "the visit still waits to be sent";
    picture("home-after-restart");
    ASSERT_TRUE(p.click("main.syncbar"));
    ASSERT_TRUE(p.waitTop("pend.page"));
    picture("pending");
    ASSERT_TRUE(p.click("back"));
    ASSERT_TRUE(p.waitTop("main"));
    EXPECT_TRUE(p.click("tile.jard"));
    EXPECT_TRUE(p.waitText(L::f("jr.count", {2}))) << "the count's lines are kept";
    EXPECT_EQ(p.text("jr.footqty"), counted);
    EXPECT_TRUE(p.click("back"));
    EXPECT_TRUE(p.waitTop("main"));

    server.start(port);
    ASSERT_TRUE(test_support::waitUntil([&] { return server.countOf("Mobile/VisitSave") == 1; }, 150s))
        << "the heartbeat sends the visit";
    EXPECT_TRUE(test_support::waitUntil([&] { return !p.shown("main.syncbar"); }, 30s)) << "nothing waits any more";
    picture("home-synchronised");
    EXPECT_EQ(server.requestsTo("Mobile/VisitSave").front().field("note"), "paid half");

    ASSERT_TRUE(p.click("main.logout"));
    ASSERT_TRUE(p.wait("dlg.yes"));
    ASSERT_TRUE(p.click("dlg.yes"));
    ASSERT_TRUE(p.waitTop("login")) << p.texts().toStdString();
    picture("signed-out");
    EXPECT_EQ(server.countOf("Mobile/VisitSave"), 1) << "sent exactly once";
}

}
