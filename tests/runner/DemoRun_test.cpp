/*
 * Runs the demo script as a user would and watches the server and program it starts, through their
 * output, the screen and the server's own web interface. One test only reaches the login page and
 * expects a clean exit. The other follows the README: it signs in, sells online, stops the server,
 * sells offline, restarts the server and expects both sales there. Settings travel through the
 * environment, so they must be in place before a process starts. Each script runs in a process
 * group of its own, which a guard object kills when the test ends.
 */
#include "DayFolder.h"
#include "ProgramProcess.h"
#include "core/L.h"
#include "support/Artifacts.h"
#include "support/RunTask.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

// Sets environment variables for the processes a test starts, and takes them back.
class EnvironmentScope {
public:
    // Keeps the pointer, not a copy, so the name must outlive this object; the tests pass string
    // literals.
    void set(const char *name, const QString &value)
    {
        // Changes this process's own environment, which a child copies when it starts. A value set
        // after that does not reach it.
        qputenv(name, value.toUtf8());
        names_.push_back(name);
    }
    ~EnvironmentScope()
    {
        for (const char *name : names_)
            qunsetenv(name);
    }

private:
    std::vector<const char *> names_;
};

// The script starts the server and the program as its children: a test that
// gives up ends the whole group, so none of them outlives it.
class GroupEnd {
public:
    // The id must be that of a group leader as well as of a process, which is why the tests start
    // their scripts through setsid.
    explicit GroupEnd(qint64 leader) : leader_(pid_t(leader)) {}
    ~GroupEnd()
    {
        // A negative id signals the whole group. Without the check above, 0 would signal the test
        // runner's own group.
        if (leader_ > 0)
            ::kill(-leader_, SIGKILL);
    }

private:
    pid_t leader_;
};

QString serverNamed(const QStringList &lines)
{
    const QString prefix = QStringLiteral("Demo company server: ");
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

TEST(DemoRun, ReachesTheLoginPageAgainstTheDemoCompanyAndClosesCleanly)
{
    QTemporaryDir session;
    QTemporaryDir demo;
    ASSERT_TRUE(session.isValid() && demo.isValid());
    QFile::setPermissions(session.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString picture = demo.filePath("window.png");
    EnvironmentScope environment;
    environment.set("BUILD_DIR", QStringLiteral(QEL_BUILD_DIR));
    environment.set("DEMO_DIR", demo.filePath("demo"));
    environment.set("QELFIELD", QStringLiteral(QEL_DEMO_PROBE));
    environment.set("QEL_PROBE_EXPECT", QString::fromUtf8("دخول"));
    environment.set("QEL_PROBE_PICTURE", picture);

    ProgramProcess run(QStringLiteral("setsid"), session.path(),
                       {QStringLiteral("bash"), QStringLiteral(QEL_SOURCE_DIR "/scripts/run"), QStringLiteral("--demo")});
    // Declared after the process object, so it is destroyed first: the group is killed while that
    // object still exists, also when an ASSERT leaves the test early.
    const GroupEnd group(run.processId());
    ASSERT_TRUE(run.waitForLine("shown")) << run.lines().join('\n').toStdString();
    EXPECT_EQ(run.exitCode(), 0);

    const QStringList lines = run.lines();
    const QString said = lines.join('\n');
    EXPECT_TRUE(said.contains(QStringLiteral("admin    password 1234"))) << said.toStdString();
    const QString server = serverNamed(lines);
    EXPECT_TRUE(server.startsWith(QStringLiteral("http://127.0.0.1:"))) << said.toStdString();
    // Compares a whole line, so the address the program reports must equal the one the script
    // printed, port included.
    EXPECT_TRUE(lines.contains(QStringLiteral("server ") + server)) << "the program speaks to the demo server\n"
                                                                   << said.toStdString();
    QFile shot(picture);
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    test_support::saveArtifact(QStringLiteral("screen-program-login-demo.png"), shot.readAll());
}

// What the README tells a newcomer: the company as the sign-in page shows it, the user and
// password, and the command that brings the demo's server back.
struct Readme {
    QString company, user, password, serverCommand;

    static Readme read()
    {
        QFile file(QStringLiteral(QEL_SOURCE_DIR "/README.md"));
        // An unreadable file gives empty text, so no pattern matches and all four fields stay
        // empty. The test refuses empty fields before it starts anything.
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        const auto first = [&](const char *pattern) {
            return QRegularExpression(QString::fromUtf8(pattern)).match(text).captured(1).trimmed();
        };
        // The patterns are tied to the README's wording: "with user **anna**" gives "anna", and
        // \s+ lets the sentence wrap before the bold part. The command must stand alone on a line
        // indented by four spaces. Rewording these places in the README means changing the
        // patterns too.
        return {first(R"(shows it as\s+\*\*([^*]+)\*\*)"), first(R"(with user\s+\*\*([^*]+)\*\*)"),
                first(R"(password\s+\*\*([^*]+)\*\*)"), first(R"(\n {4}(bash scripts/run --server)\n)")};
    }
};

// The demo company's sales of today as its server lists them, asked as the second user of the
// README: a sign-in of the program's own user would end the program's session.
class DaySales {
public:
    // The address comes without a slash at its end, since post() adds one before the path.
    explicit DaySales(QString url) : url_(std::move(url)) {}

    // The sales' numbers; nothing when the server could not be asked.
    std::optional<QStringList> numbers()
    {
        // Signs in on every call, so the answer does not depend on a session the server may have
        // lost in a restart. Both requests go through net_, which carries any cookie from the
        // sign-in to the second one.
        const QJsonObject signIn{{"Server", "demo"}, {"UserName", "rep1"}, {"Password", "1111"},
                                 {"SecretKey", "77"}, {"Timeout", 60}};
        if (!post("Mobile/Login", "application/json", QJsonDocument(signIn).toJson()).value("ok").toBool())
            return std::nullopt;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QJsonObject moves = post("Home/DailyMoves", "application/x-www-form-urlencoded",
                                       QStringLiteral("fromDate=%1&toDate=%1&branch=0").arg(today).toUtf8());
        // A refusal is kept apart from a day without sales, which gives an empty list. The test
        // relies on this to see that the server has gone.
        if (!moves.value("ok").toBool())
            return std::nullopt;
        QStringList sales;
        // The rows hold other kinds of moves too; only those of type 22 are sales.
        for (const auto &row : moves.value("Rows").toArray())
            if (row.toObject().value("Tp").toInt() == 22)
                sales << row.toObject().value("Num").toString();
        return sales;
    }

private:
    QJsonObject post(const QString &path, const QByteArray &type, const QByteArray &body)
    {
        // A timeout, a network error and a body that is not a JSON object all end as an empty
        // object, whose "ok" reads as false. Callers therefore need only that one check.
        QNetworkRequest request(QUrl(url_ + "/" + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
        std::unique_ptr<QNetworkReply> reply(net_.post(request, body));
        if (!test_support::waitUntil([&] { return reply->isFinished(); }, 30s))
            return {};
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    QString url_;
    QNetworkAccessManager net_;
};

// A cash sale at the counter of one scanned item, saved without printing, back to the home.
bool sellAtTheCounter(ProgramDriver &p, const QString &code, bool online)
{
    // Every click waits for the control it needs, and the first step that fails ends the sale with
    // false.
    if (!(p.click("tile.sale.11") && p.wait("pos.search") && p.burst(code) && p.wait("pos.line.0")
          && p.click("pos.save") && p.wait("pos.checkout") && p.click("chk.save")))
        return false;
    // Printing is offered, and online the invoice's sending by message too: both declined.
    for (int offer = 0; offer < (online ? 2 : 1); ++offer)
        if (!(p.wait("dlg.no") && p.click("dlg.no")))
            return false;
    // The sale refuses back until its save has ended.
    return test_support::waitUntil(
        [&] {
            // The click's result is ignored on purpose: while the save runs, back is refused, so
            // it is pressed again until the home page shows.
            p.click("back");
            return p.waitTop("main", 2000);
        },
        60s);
}

QString lineStarting(const QStringList &lines, const QString &start)
{
    for (const QString &line : lines)
        if (line.startsWith(start))
            return line;
    return {};
}

TEST(DemoRun, TheReadmesNewcomerSellsOnAndOfflineAndTheServerKeepsBothSalesOverItsRestart)
{
    // Sets the language of the test process itself, because texts from L::t are looked for on the
    // program's screen and must be in the same language.
    test_support::runTask(L::setLang(QStringLiteral("ar")));
    const Readme readme = Readme::read();
    ASSERT_FALSE(readme.company.isEmpty() || readme.user.isEmpty() || readme.password.isEmpty()
                 || readme.serverCommand.isEmpty())
        << "the README names the company, the user, the password and the server's command";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString runtime = scratch.filePath("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    // mkpath leaves the mode to the umask, so the folder is narrowed to its owner, as a runtime
    // directory is required to be.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString demo = scratch.filePath("demo");
    EnvironmentScope environment;
    environment.set("BUILD_DIR", QStringLiteral(QEL_BUILD_DIR));
    environment.set("DEMO_DIR", demo);
    environment.set("QELFIELD", QStringLiteral(QEL_DAY_PROBE));

    ProgramDriver p(QStringLiteral("setsid"), runtime, demo + "/appdata", {},
                    {QStringLiteral("bash"), QStringLiteral(QEL_SOURCE_DIR "/scripts/run"), QStringLiteral("--demo")});
    const GroupEnd group(p.processId());
    // The address and the kill command are searched for right after this line appears, so the
    // script has to print both before it.
    ASSERT_TRUE(p.waitForLine(QStringLiteral("Data folder:"), 300s)) << p.lines().join('\n').toStdString();
    const QString url = serverNamed(p.lines());
    // The whole line is kept, because it is run below as a shell command just as the script
    // printed it.
    const QString stop = lineStarting(p.lines(), QStringLiteral("kill "));
    ASSERT_FALSE(url.isEmpty() || stop.isEmpty()) << p.lines().join('\n').toStdString();

    ASSERT_TRUE(day_steps::loginReady(p)) << p.texts().toStdString();
    ASSERT_TRUE(p.waitText(readme.company)) << "the company the README names is chosen\n" << p.texts().toStdString();
    ASSERT_TRUE(p.retype("login.user", readme.user) && p.retype("login.pass", readme.password));
    ASSERT_TRUE(p.click("login.btn"));
    ASSERT_TRUE(p.waitTop("main")) << p.texts().toStdString();
    // Only the text before the first " (" is looked for: "Ready (12)" would become "Ready", so
    // what the brackets hold does not matter.
    ASSERT_TRUE(day_steps::loadForOffline(p, L::t("main.warmDone").section(QStringLiteral(" ("), 0, 0)))
        << p.texts().toStdString();

    DaySales server(url);
    // The demo company may already have sales today, so later counts are compared with this one
    // and not with fixed numbers.
    const std::optional<QStringList> atStart = server.numbers();
    ASSERT_TRUE(atStart);
    ASSERT_TRUE(sellAtTheCounter(p, QStringLiteral("IT-1002"), true)) << p.said() << p.texts().toStdString();
    const std::optional<QStringList> afterSale = server.numbers();
    ASSERT_TRUE(afterSale);
    ASSERT_EQ(afterSale->size(), atStart->size() + 1) << "the online sale reached the server";
    // Takes the last row as the sale just made. The size check above also ensures that the list is
    // not empty.
    const QString online = afterSale->last();

    ASSERT_EQ(QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), stop}), 0) << stop.toStdString();
    // Waits until the server really stops answering; otherwise the next sale could still go out
    // online.
    ASSERT_TRUE(test_support::waitUntil([&] { return !DaySales(url).numbers(); }, 30s)) << "the server went";
    ASSERT_TRUE(sellAtTheCounter(p, QStringLiteral("IT-1003"), false)) << "sold offline\n" << p.texts().toStdString();

    // The environment set above still holds, so the restarted server inherits the same DEMO_DIR as
    // the first one.
    ProgramProcess again(QStringLiteral("setsid"), runtime,
                         {QStringLiteral("bash"), QStringLiteral("-c"),
                          QStringLiteral("cd " QEL_SOURCE_DIR " && ") + readme.serverCommand});
    // setsid puts this server in a new group, which the first guard's kill does not reach.
    const GroupEnd serverGroup(again.processId());
    ASSERT_TRUE(again.waitForLine(("fake-server listening on " + url).toUtf8()))
        << "the server came back on the same port\n" << again.lines().join('\n').toStdString();
    // The heartbeat would send the queue within the minute; "sync now" sends it at once.
    ASSERT_TRUE(p.click("main.syncbar") && p.waitTop("pend.page") && p.click("pend.sync")) << p.texts().toStdString();
    // Declared outside the lambda so that the last answer can be checked after the wait. With 3
    // sales at the start, the wait ends at 5; a list that already holds a duplicate has 6 and does
    // not match.
    std::optional<QStringList> atEnd;
    EXPECT_TRUE(test_support::waitUntil(
        [&] {
            atEnd = DaySales(url).numbers();
            return atEnd && atEnd->size() == atStart->size() + 2;
        },
        120s))
        << "the offline sale reached the server";
    ASSERT_TRUE(atEnd);
    EXPECT_TRUE(atEnd->contains(online)) << "the sale made before the stop is still there";
}

}
