#pragma once

#include <QColor>

// What the service visit list shares with the visit screen.
namespace srv_visits_page {

// The category of a visit status: started 1, done 8, cancelled 9,
// transferred 3, anything else (scheduled) 7.
int srvStatusCategory(qint64 status);
QColor srvStatusColor(qint64 status);

}
