#pragma once

#include "data/SqlConn.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// Runs `write` on a worker with a connection of its own to the database at `path`, with
// the busy time-out, in one immediate transaction: the commit waits for the disk there,
// not on the event loop. A failure rolls the whole write back and is raised here.
namespace aside_write {
QCoro::Task<> run(QString path, std::function<void(SqlConn &)> write);
// Returns once no write is out on a worker: the file can then be moved without one landing after.
QCoro::Task<> settled();
}
