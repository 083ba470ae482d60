/*
 * Writes test output to disk, creating the target folder on demand.
 */
#include "support/Artifacts.h"

#include <QDir>
#include <QSaveFile>

namespace test_support {

QString saveArtifact(const QString &name, const QByteArray &bytes)
{
    const QString folder = qEnvironmentVariable("QEL_ARTIFACTS");
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    QSaveFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    // A failed write makes commit fail too, so a path means the file is complete.
    return file.commit() ? file.fileName() : QString();
}

}
