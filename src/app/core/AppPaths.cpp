/*
 * Settles on one data folder and makes it. The first call takes the per-user root, creates two
 * nested folders with owner-only rights and remembers the inner one; later calls return the
 * remembered path without touching the disk.
 */
#include "core/AppPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>

namespace {

// On Unix a folder needs the execute right to be entered.
constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString localAppData()
{
    const QString v = qEnvironmentVariable("LOCALAPPDATA");
    // A relative value counts as unset, as it would depend on the working directory.
    return QDir::isAbsolutePath(v) ? QDir::cleanPath(v) : QString();
}

void makeOwnerOnly(const QString &path)
{
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        throw std::runtime_error(("cannot create the data folder " + path).toStdString());
    QFile::setPermissions(path, ownerOnly);
}

}

QString &AppPaths::remembered()
{
    static QString path;
    return path;
}

// The unsent documents and the saved sign-in live here, so never a shared
// temporary folder: the platform's per-user data folder when LOCALAPPDATA is unset.
QString AppPaths::userRoot()
{
    const QString local = localAppData();
    if (!local.isEmpty())
        return local;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString AppPaths::dataSync()
{
    QString &path = remembered();
    if (!path.isEmpty())
        return path;
    const QString vendor = userRoot() + "/Orvane Soft";
    const QString folder = vendor + "/Didov";
    QDir().mkpath(QFileInfo(vendor).absolutePath());
    makeOwnerOnly(vendor);
    makeOwnerOnly(folder);
    // Remembered only after both folders are made, so a throw leaves it empty and the next call
    // tries again.
    path = folder;
    return path;
}

QCoro::Task<QString> AppPaths::data() { co_return dataSync(); }

QString AppPaths::dataIfKnown() { return remembered(); }

QString AppPaths::mauiWindowsRoot()
{
    const QString local = localAppData();
    // No fallback to the platform's folder here, unlike userRoot().
    if (local.isEmpty())
        return {};
    return local + "/OrvaneDistributors.App/OrvaneDistributors.App";
}

void AppPaths::resetForTest() { remembered().clear(); }
