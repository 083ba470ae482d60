#include "core/AppAssets.h"

#include <QDir>
#include <QFile>
#include <QResource>

QString &AppAssets::root()
{
    static QString folder = QStringLiteral(":/");
    return folder;
}

std::optional<QByteArray> AppAssets::read(const QString &path)
{
    const QString name = QDir(root()).filePath(path);
    // Compiled-in and stored as it is, a file is handed out where it lies, for as
    // long as the program runs: a copy of the kit's fonts alone made every start
    // touch two megabytes more.
    const QResource resource(name);
    if (resource.data() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void AppAssets::setRootForTest(const QString &folder) { root() = folder; }

void AppAssets::resetForTest() { root() = QStringLiteral(":/"); }
