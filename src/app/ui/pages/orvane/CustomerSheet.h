#pragma once

#include "data/Picked.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace orvane_pages {

// The sheet of one recent customer: the customer with the balance, and the
// jobs the user may start for them. It closes after the chosen job's screen
// has closed, with that screen's text, or with none.
QCoro::Task<std::optional<QString>> showCustomerSheet(QPointer<QWidget> context, Picked customer);

}
