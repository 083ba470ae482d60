/*
 * Passes web addresses and saved files to desktop programs after checking them, and returns false
 * for what it refuses.
 */
#include "native/Launch.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

bool Launch::openUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool Launch::revealFile(const QString &path)
{
    const QFileInfo file(path);
    // A folder is refused as well as a missing path.
    if (!file.isFile())
        return false;
#ifdef Q_OS_WIN
    // The arguments go as a list, so blanks in the path need no quoting here.
    return QProcess::startDetached(QStringLiteral("explorer.exe"),
                                   {QStringLiteral("/select,"), QDir::toNativeSeparators(file.absoluteFilePath())});
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
#endif
}
