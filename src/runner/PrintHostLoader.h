#pragma once

#include "native/MethodChannel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class PrintHostFactory;
class QWidget;

// Stands for the print host until the first call on its channel: only then is
// the host's module loaded, and Qt WebEngine and Qt Quick with it, so a start
// that prints nothing never maps them. The host made then takes the channel
// over; the call that made it is passed on to it.
class PrintHostLoader : public QObject {
    Q_OBJECT
public:
    static constexpr auto channelName = "rorod/winprint";
    // Longer than any caller waits for an answer: a host that went drops its calls unanswered.
    static constexpr std::chrono::minutes passOnBound{10};

    explicit PrintHostLoader(QWidget *owner, QObject *parent = nullptr);
    ~PrintHostLoader() override;

    // The module beside the program's own library.
    static QString ModulePath();

    // The company's server, handed to the host now or once it is made.
    void SetServerAddress(const QUrl &server);
    // The host once the first call made it; null before.
    QObject *Host() const { return host_.get(); }

private:
    void OnFirstCall(const QString &method, const QVariant &arguments, std::shared_ptr<MethodReply> reply);
    // Empty when the host is there; else why it could not be made.
    QString MakeHost();
    static QCoro::Task<> PassOn(QString method, QVariant arguments, std::shared_ptr<MethodReply> reply);

    QPointer<QWidget> owner_;
    MethodChannel channel_;
    QUrl server_;
    PrintHostFactory *factory_ = nullptr;
    std::unique_ptr<QObject> host_;
};
