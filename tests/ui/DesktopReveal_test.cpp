/*
 * Runs DesktopReveal against a private dbus-daemon and checks both results of revealing a file: a
 * ShowItems call when org.freedesktop.FileManager1 is owned on that bus, and the parent folder
 * opened through QDesktopServices when it is not. The fixture starts the daemon and routes file
 * URLs to a recording slot, so a test only has to decide whether a fake file manager is registered
 * before reveal() runs.
 */
#include "support/RunTask.h"
#include "ui/DesktopReveal.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

using test_support::runTask;

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// A session bus of the test's own, so no desktop on the machine is touched.
class PrivateBus {
public:
    PrivateBus()
    {
        // With --nofork the daemon stays the direct child of daemon_, so the destructor's kill()
        // reaches it. --print-address=1 writes the bus address to standard output, where the
        // constructor reads it.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                       QStringLiteral("--print-address=1")});
        // A failed start, or ten seconds without output, leaves address_ empty; SetUp turns that
        // into a test failure.
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// Folders opened as documents, instead of the desktop's own handler.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

}

// The file manager side of org.freedesktop.FileManager1.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList uris;
    QString startupId;
public slots:
    void ShowItems(const QStringList &items, const QString &startup)
    {
        uris = items;
        startupId = startup;
    }
};

class DesktopRevealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        // The handler is registered for the whole process and points at opener, so TearDown unsets
        // it before the fixture's members are destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    PrivateBus bus;
    FolderOpener opener;
};

TEST_F(DesktopRevealTest, AsksTheFileManagerToShowTheFile)
{
    QDBusConnection side = QDBusConnection::connectToBus(bus.address(), QStringLiteral("file-manager"));
    FakeFileManager manager;
    // The object is exported before the service name is taken, so a caller that sees the name
    // finds the object ready.
    ASSERT_TRUE(side.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                    QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(side.registerService(fileManagerService));

    DesktopReveal reveal(bus.address());
    EXPECT_TRUE(runTask(reveal.reveal(QStringLiteral("/home/u/Documents/Qel Didov/count 7.xlsx"))));
    EXPECT_EQ(manager.uris, QStringList{"file:///home/u/Documents/Qel%20Didov/count%207.xlsx"});
    EXPECT_EQ(manager.startupId, "");
    EXPECT_TRUE(opener.opened.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}

TEST_F(DesktopRevealTest, WithoutAFileManagerOpensTheFolder)
{
    DesktopReveal reveal(bus.address());
    EXPECT_TRUE(runTask(reveal.reveal(QStringLiteral("/home/u/Documents/Qel Didov/count.xlsx"))));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/Documents/Qel Didov"))});
}

#include "DesktopReveal_test.moc"
