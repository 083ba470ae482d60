/*
 * Marks the token completed once and queues its signal for later.
 */
#include "data/BalanceToken.h"

#include <QMetaObject>

void BalanceToken::complete()
{
    if (completed_)
        return;
    completed_ = true;
    QMetaObject::invokeMethod(this, &BalanceToken::done, Qt::QueuedConnection);
}
