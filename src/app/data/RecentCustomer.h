#pragma once

#include "data/Picked.h"

#include <QDateTime>
#include <QString>

// A customer the user dealt with lately, as the balance stood then.
struct RecentCustomer {
    Picked picked;
    QString job; // "sale", "ret", "order", "take" or "visit"
    QDateTime at;
};
