#pragma once

#include "native/MethodResult.h"

#include <functional>

// The answering end of one call. It answers at most once: later answers are
// ignored, and a reply dropped unanswered sends nothing back.
class MethodReply {
public:
    explicit MethodReply(std::function<void(MethodResult)> deliver);
    MethodReply(const MethodReply &) = delete;
    MethodReply &operator=(const MethodReply &) = delete;

    void success(const QVariant &value = QVariant());
    void error(const QString &code, const QString &message);
    void notImplemented();
    bool answered() const { return answered_; }

private:
    void answer(MethodResult result);

    std::function<void(MethodResult)> deliver_;
    bool answered_ = false;
};
