#include "ProgramProcess.h"
#include "support/Artifacts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Sets environment variables for the processes a test starts, and takes them back.
class EnvironmentScope {
public:
    void set(const char *name, const QString &value)
    {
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
    explicit GroupEnd(qint64 leader) : leader_(pid_t(leader)) {}
    ~GroupEnd()
    {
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
    const GroupEnd group(run.processId());
    ASSERT_TRUE(run.waitForLine("shown")) << run.lines().join('\n').toStdString();
    EXPECT_EQ(run.exitCode(), 0);

    const QStringList lines = run.lines();
    const QString said = lines.join('\n');
    EXPECT_TRUE(said.contains(QStringLiteral("admin    password 1234"))) << said.toStdString();
    const QString server = serverNamed(lines);
    EXPECT_TRUE(server.startsWith(QStringLiteral("http://127.0.0.1:"))) << said.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("server ") + server)) << "the program speaks to the demo server\n"
                                                                   << said.toStdString();
    QFile shot(picture);
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    test_support::saveArtifact(QStringLiteral("screen-program-login-demo.png"), shot.readAll());
}

}
