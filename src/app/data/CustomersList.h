#pragma once

#include <QString>

// The cache's list of the customers with their balances.
inline QString customersList() { return QStringLiteral("customers:1"); }
