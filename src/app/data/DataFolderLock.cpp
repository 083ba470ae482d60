#include "data/DataFolderLock.h"

#include "core/AppPaths.h"
#include "core/L.h"
#include "core/OwnerOnly.h"

#include <QFile>
#include <QLockFile>
#include <memory>

DataInUse::DataInUse() : std::runtime_error(L::t(QStringLiteral("data.inUse")).toStdString()) {}

const QString DataFolderLock::fileName = QStringLiteral("od-offline.lock");

namespace {

std::unique_ptr<QLockFile> &held()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

}

bool DataFolderLock::take()
{
    const QString path = AppPaths::dataSync() + '/' + fileName;
    if (held() && held()->fileName() == path)
        return true;
    auto lock = std::make_unique<QLockFile>(path);
    // Held for the whole run: only a holder that no longer runs makes it stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock()) {
        // The lock file names this process; like every file of the folder, it is the user's alone.
        QFile::setPermissions(path, OwnerOnly::permissions);
        held() = std::move(lock);
    } else if (lock->error() == QLockFile::LockFailedError)
        return false;
    return true;
}

void DataFolderLock::require()
{
    if (!take())
        throw DataInUse();
}

void DataFolderLock::releaseForTest() { held().reset(); }
