#pragma once

// What the home page builds its Orvane layout from: the job squares and their
// grid, the today and recent cards, the books of the jobs, and the customer hub of a job.
#include "ui/pages/orvane/OJob.h"
#include "ui/pages/orvane/OSquare.h"
#include "ui/pages/orvane/OrvaneJobs.h"
#include "ui/pages/orvane/RecentCard.h"
#include "ui/pages/orvane/SquareGrid.h"
#include "ui/pages/orvane/TodayCard.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace orvane_launch {

// Opens the customer hub of the job and answers the text it closed with, or none.
QCoro::Task<std::optional<QString>> job(QPointer<QWidget> context, OJob job);

}
