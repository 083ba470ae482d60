/*
 * Checks that files written by the program give no permissions to group or others, even when the
 * process umask removes nothing. One test makes the various writers create their files in a
 * temporary data folder and then walks that folder; the other copies a file that is itself open to
 * others. The umask belongs to the whole process, so each test opens it before the first write and
 * restores it on leaving.
 */
#include "core/Crash.h"
#include "core/OwnerOnly.h"
#include "data/Creds.h"
#include "data/DataRepair.h"
#include "data/LocalStore.h"
#include "data/PendingOp.h"
#include "data/Settings.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "sync/SyncTrace.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

// Owner bits are left out, so any overlap with this mask means that somebody else has access.
constexpr QFileDevice::Permissions othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A umask that takes nothing away, as some desktops set it.
class OpenUmask {
public:
    // The call sets the new mask and returns the one before it, which the destructor puts back.
    OpenUmask() : previous_(::umask(0)) {}
    ~OpenUmask() { ::umask(previous_); }
    // A copied guard would restore the mask twice, the second time possibly over a later change.
    OpenUmask(const OpenUmask &) = delete;
    OpenUmask &operator=(const OpenUmask &) = delete;

private:
    mode_t previous_;
};

// Returns one text per offending file, its name and permissions in hexadecimal, so a failed
// comparison shows the cause. In Qt's flags the last digit belongs to others: read access adds 4
// there. Hidden files and subfolders are included.
QStringList filesOthersMayOpen(const QString &folder)
{
    QStringList open;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo file(it.next());
        if (file.permissions() & othersMay)
            open << file.fileName() + QStringLiteral(" %1").arg(int(file.permissions()), 0, 16);
    }
    return open;
}

}

TEST(OwnerOnlyFiles, EveryFileTheProgramWritesInItsDataFolderIsTheUsersAlone)
{
    const OpenUmask umask;
    TempDataDir dir;
    runTask(Settings::init());
    Settings::put(QStringLiteral("AppLang"), QStringLiteral("en"));

    Crash::log(std::make_exception_ptr(std::runtime_error("boom")), QStringLiteral("Test"));
    SyncTrace::line(QStringLiteral("first line"));
    // A log past its limit is rewritten with its newer half.
    QFile big(dir.dataFolder() + "/sync.log");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Append));
    // One byte more than the limit, so this block alone takes the log past it; the leading newline
    // ends whatever line came before.
    big.write(QByteArray(SyncTrace::fileLimit + 1, 'x').replace(0, 1, "\n"));
    big.close();
    // The file is opened to others on purpose: the rewrite caused by the next line must not carry
    // that bit over.
    ASSERT_TRUE(big.setPermissions(big.permissions() | QFileDevice::ReadOther));
    SyncTrace::line(QStringLiteral("after the cut"));

    runTask(LocalStore::set(QStringLiteral("s:k"), JsonValue(QStringLiteral("v"))));
    PendingOp op;
    op.scope = QStringLiteral("s");
    op.kind = QStringLiteral("invoice");
    op.payloadJson = QStringLiteral("{}");
    runTask(LocalStore::enqueue(op));
    runTask(Creds::save(SavedCred{"demo", "Demo", "admin", "1234", ""}));
    // A fresh start sets the damaged file aside and writes a new one with its markers.
    runTask(DataRepair::startFresh());
    runTask(LocalStore::set(QStringLiteral("s:k2"), JsonValue(QStringLiteral("v"))));

    const QStringList written = QDir(dir.dataFolder()).entryList(QDir::Files);
    // The walk below finds nothing wrong in an empty folder, so the test first proves that these
    // files were really written.
    for (const char *name : {"crash.log", "sync.log", "od-offline.db3", "sec-od-cred.bin"})
        EXPECT_TRUE(written.contains(name)) << name << " in " << written.join(", ").toStdString();
    // Covers everything in the folder, including files not named above such as the damaged one set
    // aside.
    EXPECT_EQ(filesOthersMayOpen(dir.dataFolder()), QStringList()) << written.join(", ").toStdString();
}

TEST(OwnerOnlyFiles, ACopyIsTheUsersAloneWhateverItsSource)
{
    const OpenUmask umask;
    TempDataDir dir;
    const QString source = dir.root() + "/shared.db3";
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 3 << 20 is 3,145,728 bytes, and the full content is compared after the copy.
    file.write(QByteArray(3 << 20, 'd'));
    file.close();
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ReadOther | QFileDevice::WriteOther));

    const QString copy = dir.root() + "/copy.db3";
    ASSERT_TRUE(OwnerOnly::copy(source, copy));
    // The source allows others to read and write, and none of that may reach the copy.
    EXPECT_EQ(QFileInfo(copy).permissions() & othersMay, QFileDevice::Permissions());
    QFile back(copy);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray(3 << 20, 'd'));
    EXPECT_FALSE(OwnerOnly::copy(source, copy)) << "an existing file is not replaced";
}
