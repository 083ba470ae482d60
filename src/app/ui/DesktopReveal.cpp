/*
 * Shows a saved file in the desktop's file manager. On Windows it starts Explorer; elsewhere it
 * first asks the file manager over D-Bus and, if that gives no proper reply, opens the containing
 * folder. The result tells the caller whether the request went through.
 */
#include "ui/DesktopReveal.h"

#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QDir>
#include <QProcess>
#else
#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>
#endif

DesktopReveal::DesktopReveal(QString busAddress) : busAddress_(std::move(busAddress)) {}

#ifdef Q_OS_WIN

QCoro::Task<bool> DesktopReveal::reveal(QString path)
{
    const QStringList arguments{QStringLiteral("/select,"), QDir::toNativeSeparators(path)};
    // True means only that the process was started, not that a window has appeared.
    const bool started = QProcess::startDetached(QStringLiteral("explorer.exe"), arguments);
    co_return started;
}

#else

namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
// A file manager answers once its window is asked for; a silent bus must not hold the export.
constexpr int showItemsTimeoutMs = 3000;

QDBusConnection busAt(const QString &address)
{
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    // Qt keeps connections by name, so putting the address in the name gives each address its own
    // connection.
    return QDBusConnection::connectToBus(address, QStringLiteral("qel-reveal:") + address);
}

QCoro::Task<bool> showItem(QString busAddress, QString path)
{
    QDBusConnection bus = busAt(busAddress);
    if (!bus.isConnected())
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(fileManager, fileManagerPath, fileManager,
                                                       QStringLiteral("ShowItems"));
    const QStringList uris{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)};
    call << uris << QString();
    const QDBusPendingCall pending = bus.asyncCall(call, showItemsTimeoutMs);
    const QDBusMessage reply = co_await pending;
    // An error or a timeout also arrives as a message, but of another type, and so leads to the
    // fallback.
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

}

QCoro::Task<bool> DesktopReveal::reveal(QString path)
{
    const bool shown = co_await showItem(busAddress_, path);
    if (shown)
        co_return true;
    // The folder, not the file: opening the file itself would start the program that handles its
    // type.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    co_return QDesktopServices::openUrl(folder);
}

#endif
