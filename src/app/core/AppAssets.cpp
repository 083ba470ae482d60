#include "core/AppAssets.h"

#include <QDir>
#include <QFile>

QString &AppAssets::root()
{
    static QString folder = QStringLiteral(":/");
    return folder;
}

std::optional<QByteArray> AppAssets::read(const QString &path)
{
    QFile file(QDir(root()).filePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void AppAssets::setRootForTest(const QString &folder) { root() = folder; }

void AppAssets::resetForTest() { root() = QStringLiteral(":/"); }
