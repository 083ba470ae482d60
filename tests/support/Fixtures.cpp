/*
 * Builds paths from the test program's folder, so the working directory does not matter.
 */
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QDir>

namespace test_support {

QString fixture(const QString &area, const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fixtures/%1/%2").arg(area, name));
}

}
