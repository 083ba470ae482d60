#pragma once

#include "native/MethodReply.h"
#include "native/MethodResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

// A named, in-process method channel: one side installs a handler under the
// name, the other side calls methods on it. Calls and answers are delivered
// through the event loop, never inside the caller's own stack, and values are
// copied across (QVariant containers are copy-on-write).
class MethodChannel {
public:
    using Handler = std::function<void(const QString &method, const QVariant &arguments,
                                       std::shared_ptr<MethodReply> reply)>;
    // The error code of a call not answered before its deadline.
    static constexpr auto timeoutCode = "timeout";

    explicit MethodChannel(QString name);
    ~MethodChannel();
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    const QString &name() const { return name_; }

    // Installs this object's handler for the name (replacing any other); an
    // empty handler removes it. The handler goes when this object goes.
    void setMethodCallHandler(Handler handler);

    // Calls a method and waits for its answer. A call nobody handles answers
    // the error "no_handler"; one not answered before the deadline answers
    // the error "timeout" (a later answer is then ignored).
    QCoro::Task<MethodResult> invokeMethod(QString method, QVariant arguments,
                                           std::chrono::milliseconds deadline) const;

private:
    QString name_;
    std::shared_ptr<Handler> handler_;
};
