#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <functional>

// Named method channels to native code. A channel answers only when a native
// side has registered a handler for it.
class NativeChannel {
public:
    using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

    // An empty handler removes the channel's handler.
    static void setHandler(const QString &channel, Handler handler);
    // Raises ChannelMissing when nothing handles the channel; the handler's
    // own failures pass through.
    static QCoro::Task<QVariant> invoke(QString channel, QString method, QVariant arguments = {});

    static void resetForTest();

private:
    static QHash<QString, Handler> &handlers();
};
