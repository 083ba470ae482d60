/*
 * Exercises the rule that one running program owns a session folder and later starts hand over to
 * it. Each test gets a fresh temporary folder, where the owner keeps a lock file and a local
 * socket. Claim decides ownership and comes first; a start that loses it calls AskToRaise, which
 * reaches the owner through the socket and ends as its RaiseRequested signal. Raw sockets play
 * foreign programs, and the owner lives on the same thread, so its side runs only while events are
 * processed.
 */
#include "runner/SingleInstance.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using test_support::waitUntil;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.isValid()); }

    // Sends bytes to the first instance's socket as another program would.
    void send(const QByteArray &bytes)
    {
        // The wait for written bytes must come before the disconnect, so that the request has left
        // the peer before it closes. A failed assertion here leaves only this helper, not the
        // calling test.
        QLocalSocket peer;
        peer.connectToServer(session.path() + QStringLiteral("/QelRorodRunning"));
        ASSERT_TRUE(peer.waitForConnected(3000));
        peer.write(bytes);
        ASSERT_TRUE(peer.waitForBytesWritten(3000));
        peer.disconnectFromServer();
    }

    QTemporaryDir session;
};

TEST_F(SingleInstanceTest, LaterStartFindsTheFirstAndItsRaiseRequestArrives)
{
    SingleInstance first(session.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);

    SingleInstance later(session.path());
    EXPECT_FALSE(later.Claim());
    EXPECT_TRUE(later.AskToRaise());
    EXPECT_TRUE(waitUntil([&] { return raised.count() == 1; }));
}

TEST_F(SingleInstanceTest, OnlyTheExactRequestRaises)
{
    SingleInstance first(session.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    // Each of these misses the request by one trait: no newline, a capital letter, extra words, a
    // long run without a line end, and an empty line.
    for (const QByteArray &other : {QByteArray("raise"), QByteArray("Raise\n"), QByteArray("raise now\n"),
                                    QByteArray(4096, 'r'), QByteArray("\n")})
        send(other);
    // The valid request goes last as a marker: once it has raised, a count of 1 shows that none of
    // the five before it did.
    send("raise\n");
    ASSERT_TRUE(waitUntil([&] { return raised.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(raised.count(), 1);
}

TEST_F(SingleInstanceTest, AConnectionWithoutAWholeLineIsClosedAndTheNextRequestStillRaises)
{
    SingleInstance first(session.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);
    // The sockets stay alive in this list, so a disconnect seen below can only come from the first
    // instance's end.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // One peer sends half a line and the other nothing; neither may keep its connection.
    for (const QByteArray &start : {QByteArray("rai"), QByteArray()}) {
        auto peer = std::make_unique<QLocalSocket>();
        peer->connectToServer(session.path() + QStringLiteral("/QelRorodRunning"));
        ASSERT_TRUE(peer->waitForConnected(3000));
        peer->write(start);
        peer->flush();
        idle.push_back(std::move(peer));
    }
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(idle.begin(), idle.end(), [](const auto &peer) {
            return peer->state() == QLocalSocket::UnconnectedState;
        });
    }, 10s)) << "a connection that never sends its line is held";
    send("raise\n");
    EXPECT_TRUE(waitUntil([&] { return raised.count() == 1; }));
}

TEST_F(SingleInstanceTest, TheLockIsTheUsersAloneWhateverTheUmask)
{
    // A zero umask removes no permission bits, so the file's mode is exactly what Claim asked for.
    // The umask belongs to the whole process, hence it is put back before an assertion can leave
    // the test.
    const mode_t before = umask(0);
    SingleInstance first(session.path());
    const bool claimed = first.Claim();
    umask(before);
    ASSERT_TRUE(claimed);
    struct stat lock {};
    ASSERT_EQ(stat(QFile::encodeName(session.path() + QStringLiteral("/QelRorodRunning.lock")).constData(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 0777, 0600u);
}

TEST_F(SingleInstanceTest, HeldLockWithoutAListenerStillEndsTheLaterStart)
{
    SingleInstance first(session.path());
    ASSERT_TRUE(first.Claim());
    // Only the socket's file goes; the first instance still holds the lock. The later start must
    // therefore lose on the lock alone and give up asking within its short limit.
    QFile::remove(session.path() + QStringLiteral("/QelRorodRunning"));

    SingleInstance later(session.path());
    EXPECT_FALSE(later.Claim());
    EXPECT_FALSE(later.AskToRaise(200ms));
}

TEST_F(SingleInstanceTest, FolderThatCannotHoldTheLockLetsTheProgramStart)
{
    QFile file(session.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file cannot contain a lock file, and an empty folder name joined with the lock's
    // name would give a path in the root directory. Claim must succeed in both cases, without a
    // lock.
    for (const QString &folder : {file.fileName(), QString()}) {
        SingleInstance first(folder);
        EXPECT_TRUE(first.Claim()) << folder.toStdString();
        EXPECT_FALSE(QFile::exists(QStringLiteral("/QelRorodRunning.lock"))) << "no lock beside the system's own files";
    }
}

TEST_F(SingleInstanceTest, LockIsReleasedWithTheFirstInstance)
{
    {
        // The inner scope destroys the owner before the next instance claims the same folder.
        SingleInstance first(session.path());
        ASSERT_TRUE(first.Claim());
    }
    SingleInstance next(session.path());
    EXPECT_TRUE(next.Claim());
}

}
