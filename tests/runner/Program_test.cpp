#include "ProgramProcess.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString program = QStringLiteral(QEL_PROGRAM);
const QString probe = QStringLiteral(QEL_PROBE);

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The XDG standard wants a runtime folder that only its owner can enter, hence the
        // permissions set next.
        ASSERT_TRUE(session.isValid());
        QFile::setPermissions(session.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A start of the stand-in that has shown its window and minimised it.
    std::unique_ptr<ProgramProcess> startFirst(const QString &command = probe, const QStringList &arguments = {})
    {
        auto first = std::make_unique<ProgramProcess>(command, session.path(), arguments);
        EXPECT_TRUE(first->waitForLine("minimized")) << first->lines().join('\n').toStdString();
        return first;
    }

    // The real program started while the first runs.
    int secondStart() { return ProgramProcess(program, session.path()).exitCode(); }

    // A fixture member outlives the processes held in a test's locals, so they are killed before
    // their folder is removed.
    QTemporaryDir session;
};

TEST_F(ProgramTest, SecondStartRaisesTheFirstAndEndsWithZero)
{
    auto first = startFirst();
    EXPECT_EQ(secondStart(), 0);
    EXPECT_TRUE(first->waitForLine("restored")) << first->lines().join('\n').toStdString();
    EXPECT_EQ(secondStart(), 0) << "a window already in front is asked again without harm";
}

TEST_F(ProgramTest, ClosingTheWindowEndsWithZeroAndThePrintHostGoesBeforeTheRoot)
{
    auto first = startFirst();
    first->write("close\n");
    EXPECT_EQ(first->exitCode(), 0);
    const QStringList lines = first->lines();
    const auto host = lines.indexOf(QStringLiteral("print host gone"));
    const auto root = lines.indexOf(QStringLiteral("root gone"));
    EXPECT_GE(host, 0) << lines.join('\n').toStdString();
    EXPECT_GT(root, host) << lines.join('\n').toStdString();
}

TEST_F(ProgramTest, StartAfterTheFirstWasKilledRunsAsTheFirst)
{
    // kill() waits for the process to end, so the next start meets only what it left in the
    // folder.
    startFirst()->kill();
    auto next = startFirst();
    EXPECT_EQ(secondStart(), 0);
    EXPECT_TRUE(next->waitForLine("restored")) << next->lines().join('\n').toStdString();
}

TEST_F(ProgramTest, ArgumentsReachTheStartAsTextsWithAnInvalidOneEmptyInItsPlace)
{
    // Only a shell hands a program bytes that are not UTF-8.
    auto first = startFirst(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"),
                             QStringLiteral("exec \"$0\" plain 'قيل ديدوف' \"$(printf 'a\\377b')\" '' last"), probe});
    const QStringList lines = first->lines();
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_TRUE(lines.first().startsWith(QStringLiteral("arguments "))) << lines.first().toStdString();
    QStringList received;
    // The prefix "arguments " is 10 characters long, so mid(10) leaves just the JSON array.
    for (const QJsonValue &text : QJsonDocument::fromJson(lines.first().mid(10).toUtf8()).array())
        received.append(text.toString());
    // The invalid text and the empty one both arrive empty, and the list keeps its five places.
    EXPECT_EQ(received, QStringList({QStringLiteral("plain"), QStringLiteral("قيل ديدوف"), QString(), QString(),
                                     QStringLiteral("last")}));
}

}
