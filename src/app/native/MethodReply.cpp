/*
 * Forwards the first answer of a call to the deliver function and drops the rest.
 */
#include "native/MethodReply.h"

MethodReply::MethodReply(std::function<void(MethodResult)> deliver) : deliver_(std::move(deliver)) {}

void MethodReply::success(const QVariant &value) { answer(MethodResult::success(value)); }

void MethodReply::error(const QString &code, const QString &message)
{
    answer(MethodResult::error(code, message));
}

void MethodReply::notImplemented() { answer(MethodResult::notImplemented()); }

void MethodReply::answer(MethodResult result)
{
    if (answered_)
        return;
    // Set before delivering, so an answer given from inside the callback is ignored too.
    answered_ = true;
    if (deliver_)
        deliver_(std::move(result));
    // Releases whatever the callback captured.
    deliver_ = nullptr;
}
