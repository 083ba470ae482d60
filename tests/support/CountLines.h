#pragma once

#include "data/CountLine.h"

#include <QList>
#include <QString>

namespace test_support {

// A stock count of the store kept on the device: `count` lines of made-up items
// (ids from `firstMid` on), written in one transaction so a long count takes no time.
QList<CountLine> seedCount(const QString &scope, qint64 wid, int count, qint64 firstMid);

}
