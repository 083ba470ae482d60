/*
 * Runs a read on a thread-pool thread, over its own read-only connection and inside one
 * transaction, while the calling coroutine waits. A failure is caught there, carried back as an
 * exception_ptr and rethrown to the awaiting caller.
 */
#include "data/AsideRead.h"

#include "data/LocalDb.h"
#include "data/SqlTxn.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

std::exception_ptr readInTransaction(const QString &path, const std::function<void(SqlConn &)> &read)
{
    try {
        SqlConn conn(path, SqlConn::Mode::ReadOnly);
        LocalDb::waitForLocks(conn);
        SqlTxn txn(conn);
        read(conn);
        txn.commit();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}

QCoro::Task<> aside_read::run(QString path, std::function<void(SqlConn &)> read)
{
    // The read runs off the calling thread, so whatever it captures must be usable there.
    QFuture<std::exception_ptr> done = QtConcurrent::run(&readInTransaction, path, std::move(read));
    const std::exception_ptr failure = co_await done;
    if (failure)
        std::rethrow_exception(failure);
}
