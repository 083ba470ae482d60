#pragma once

#include "native/MethodResult.h"

#include <QObject>
#include <optional>

// One outgoing call of a method channel, waiting for its answer.
class PendingCall : public QObject {
    Q_OBJECT
public:
    void settle(MethodResult result)
    {
        if (result_)
            return;
        result_ = std::move(result);
        emit settled();
    }
    const std::optional<MethodResult> &result() const { return result_; }

signals:
    void settled();

private:
    std::optional<MethodResult> result_;
};
