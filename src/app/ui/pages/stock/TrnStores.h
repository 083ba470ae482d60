#pragma once

#include <QList>
#include <QString>
#include <utility>

class EssentialsInfo;

// The stores a transfer may name, read from the session's essentials: both
// the transfer and the transfer list show them by id.
namespace trn_stores {

// Stores whose id is not a whole number are left out.
QList<std::pair<qint64, QString>> of(const EssentialsInfo &essentials);

}
