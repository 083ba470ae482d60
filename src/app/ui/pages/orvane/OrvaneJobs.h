#pragma once

#include "ui/pages/orvane/OJob.h"

#include <QCoro/QCoroTask>
#include <QMap>

// What the Orvane mode's jobs share: the balances of the accounts a job is done for.
class OrvaneJobs {
public:
    // Account id to balance for the job's accounts; offline, lowered or raised by
    // the documents still in the queue. Read failures pass to the caller.
    static QCoro::Task<QMap<qint64, double>> balances(OJob job);

private:
    static QCoro::Task<QMap<qint64, double>> _serverBalances(OJob job);
};
