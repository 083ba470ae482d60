/*
 * Keeps one process-wide table from channel name to handler and passes a call to the handler
 * registered at that moment.
 */
#include "native/NativeChannel.h"

#include "native/ChannelMissing.h"

QHash<QString, NativeChannel::Handler> &NativeChannel::handlers()
{
    // Built on first use, so registering a handler does not depend on initialisation order.
    static QHash<QString, Handler> byChannel;
    return byChannel;
}

void NativeChannel::setHandler(const QString &channel, Handler handler)
{
    if (handler)
        handlers().insert(channel, std::move(handler));
    else
        handlers().remove(channel);
}

QCoro::Task<QVariant> NativeChannel::invoke(QString channel, QString method, QVariant arguments)
{
    // A copy: the handler may be replaced while its call is still running.
    const Handler handler = handlers().value(channel);
    // An unknown channel gives an empty function here.
    if (!handler)
        throw ChannelMissing("No implementation found for method " + method + " on channel " + channel);
    co_return co_await handler(method, arguments);
}

void NativeChannel::resetForTest() { handlers().clear(); }
