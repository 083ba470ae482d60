#pragma once

#include "data/StoredTime.h"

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
    StoredTime balanceAt;
    bool balanceLive = false;
    StoredTime createdAt;
    StoredTime updatedAt;

    static CountLine fromRow(const SqlStmt &row);
};
