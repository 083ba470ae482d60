/*
 * Lists source files below a root path fixed at compile time.
 */
#include "support/SourceTree.h"

#include <QDir>
#include <QDirIterator>

namespace test_support {

QString sourceRoot() { return QStringLiteral(QEL_SOURCE_ROOT); }

QStringList sourceFiles(const QString &folder, const QStringList &suffixes)
{
    const QDir root(sourceRoot());
    QStringList found;
    QDirIterator it(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        for (const QString &suffix : suffixes)
            if (path.endsWith(suffix))
                found << root.relativeFilePath(path);
    }
    // The directory walk promises no order, so sorting keeps results the same from run to run.
    found.sort();
    return found;
}

}
