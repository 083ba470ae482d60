#include "runner/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QByteArray raiseRequest = QByteArrayLiteral("raise\n");

}

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), folder_(folder), socketPath_(folder + QLatin1Char('/') + QLatin1String(name)),
      lock_(folder + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".lock"))
{
    // The lock is held for the whole run: only a dead holder makes it stale, never its age.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

QString SingleInstance::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool SingleInstance::Claim()
{
    // Without a runtime folder there is nowhere to meet a later start.
    if (folder_.isEmpty())
        return true;
    if (!lock_.tryLock() && lock_.error() == QLockFile::LockFailedError)
        return false;
    // Qt creates the lock under the process's umask.
    if (lock_.isLocked())
        QFile::setPermissions(lock_.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Listen();
    return true;
}

void SingleInstance::Listen()
{
    // A socket left by a killed first instance would refuse the name; the lock makes it ours.
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_))
        qWarning("single instance: no socket at %s: %s", qPrintable(socketPath_), qPrintable(server_.errorString()));
}

bool SingleInstance::AskToRaise(std::chrono::milliseconds bound) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(int(bound.count())))
        return false;
    socket.write(raiseRequest);
    const bool sent = socket.waitForBytesWritten(int(bound.count()));
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::OnConnection()
{
    while (QLocalSocket *socket = server_.nextPendingConnection())
        Serve(socket);
}

void SingleInstance::Serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Each connection held open without its line would keep one of the server's few.
    QTimer::singleShot(lineBound, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            // Anything longer than the request is not one.
            if (socket->bytesAvailable() > raiseRequest.size())
                socket->abort();
            return;
        }
        if (socket->readLine() == raiseRequest)
            emit RaiseRequested();
        socket->disconnectFromServer();
    });
}
