#pragma once

#include "data/Ticks.h"

#include <QDateTime>
#include <QString>

class SqlStmt;

// One counted line of a stock count kept on the device until it is applied.
struct CountLine {
    qint64 id = 0;
    QString scope;
    qint64 wid = 0;
    qint64 mid = 0;
    QString num;
    QString code;
    QString name;
    QString unitName;
    double qty = 0;
    double balance = 0;
    QDateTime balanceAt = Ticks::zero();
    bool balanceLive = false;
    QDateTime createdAt = Ticks::zero();
    QDateTime updatedAt = Ticks::zero();

    static CountLine fromRow(const SqlStmt &row);
};
