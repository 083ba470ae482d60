#pragma once

#include "data/SqlConn.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// Runs `read` on a worker with a read-only connection of its own to the database at `path`,
// with the busy time-out, in one transaction: a long list is read there from one state of the
// file, not on the event loop. `read` keeps what it reads in values of its own, handed back
// once it ends; a failure is raised here.
namespace aside_read {
QCoro::Task<> run(QString path, std::function<void(SqlConn &)> read);
}
