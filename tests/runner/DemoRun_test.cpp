#include "ProgramProcess.h"
#include "support/Artifacts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST(DemoRun, ReachesTheLoginPageOfTheDemoCompanyAndClosesCleanly)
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
    environment.set("QEL_PROBE_EXPECT", QString::fromUtf8("شركة الواحة للتجارة والتوزيع"));
    environment.set("QEL_PROBE_PICTURE", picture);

    ProgramProcess run(QStringLiteral("bash"), session.path(),
                       {QStringLiteral(QEL_SOURCE_DIR "/scripts/run"), QStringLiteral("--demo")});
    ASSERT_TRUE(run.waitForLine("shown")) << run.lines().join('\n').toStdString();
    EXPECT_EQ(run.exitCode(), 0);

    const QString said = run.lines().join('\n');
    EXPECT_TRUE(said.contains(QStringLiteral("admin    password 1234"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Demo company server: http://127.0.0.1:"))) << said.toStdString();
    QFile shot(picture);
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    test_support::saveArtifact(QStringLiteral("screen-program-login-demo.png"), shot.readAll());
}

}
