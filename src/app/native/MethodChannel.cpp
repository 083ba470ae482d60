/*
 * Routes method calls by channel name to handlers in a process-wide table. invokeMethod queues the
 * call on the application object, the handler answers through a MethodReply, and that answer is
 * queued back to the PendingCall the caller waits on.
 */
#include "native/MethodChannel.h"

#include "core/NextSignal.h"
#include "native/PendingCall.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Weak entries leave ownership with the channel object, so the table never keeps a handler alive.
QHash<QString, std::weak_ptr<MethodChannel::Handler>> &handlers()
{
    static QHash<QString, std::weak_ptr<MethodChannel::Handler>> table;
    return table;
}

void deliverCall(const QString &channel, const QString &method, const QVariant &arguments,
                 const std::shared_ptr<MethodReply> &reply)
{
    // The locked pointer keeps the handler alive while it runs, even if it removes itself.
    const auto handler = handlers().value(channel).lock();
    if (!handler) {
        reply->error(u"no_handler"_s, u"nothing answers the channel %1"_s.arg(channel));
        return;
    }
    (*handler)(method, arguments, reply);
}

}

MethodChannel::MethodChannel(QString name) : name_(std::move(name)) {}

MethodChannel::~MethodChannel() { setMethodCallHandler(nullptr); }

void MethodChannel::setMethodCallHandler(Handler handler)
{
    // Another object may have taken over the name since; its entry must stay.
    if (handler_ && handlers().value(name_).lock() == handler_)
        handlers().remove(name_);
    handler_.reset();
    if (!handler)
        return;
    handler_ = std::make_shared<Handler>(std::move(handler));
    handlers().insert(name_, handler_);
}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, QVariant arguments,
                                                      std::chrono::milliseconds deadline) const
{
    const QString channel = name_;
    auto call = std::make_shared<PendingCall>();
    // The reply can outlive the call. After a timeout the call is destroyed, this pointer turns
    // null and a late answer is dropped.
    QPointer<PendingCall> target(call.get());
    auto reply = std::make_shared<MethodReply>([target](MethodResult result) {
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target, [target, result] { if (target) target->settle(result); }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [channel, method, arguments, reply] { deliverCall(channel, method, arguments, reply); },
        Qt::QueuedConnection);

    if (!call->result())
        co_await NextSignal(call.get(), &PendingCall::settled, deadline);
    if (!call->result()) {
        co_return MethodResult::error(
            QString::fromLatin1(timeoutCode),
            u"no answer to \"%1\" on %2 within %3 s"_s
                .arg(method, channel)
                .arg(std::chrono::duration_cast<std::chrono::duration<double>>(deadline).count()));
    }
    co_return *call->result();
}
