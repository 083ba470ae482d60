#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

// One running program per user session: a lock file and a local socket in
// the user's owner-only runtime folder. The first start holds the lock and
// listens; a later start finds the lock held and asks the first over the
// socket to bring its window to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr auto name = "QelRorodRunning";
    static constexpr std::chrono::milliseconds defaultBound{3000};
    // A later start writes its one line at once; a connection without it is closed.
    static constexpr std::chrono::milliseconds lineBound{1000};

    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);

    // The runtime folder of the user's session, which only the user can enter.
    static QString DefaultFolder();

    // True when this process is the first: it now holds the lock and listens
    // for raise requests. A lock left by a process that no longer runs is
    // taken over. A lock that cannot be made for another reason (no runtime
    // folder, or one that cannot be written) lets the program start as the
    // first, too.
    bool Claim();
    // From a later start: asks the running instance to raise its window.
    // False when it could not be reached within the bound (it may still be
    // starting); the caller ends all the same.
    bool AskToRaise(std::chrono::milliseconds bound = defaultBound) const;

signals:
    void RaiseRequested();

private:
    void Listen();
    void OnConnection();
    void Serve(QLocalSocket *socket);

    QString folder_;
    QString socketPath_;
    QLockFile lock_;
    QLocalServer server_;
};
