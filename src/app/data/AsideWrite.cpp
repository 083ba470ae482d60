#include "data/AsideWrite.h"

#include "data/LocalDb.h"
#include "data/SqlTxn.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

std::exception_ptr inTransaction(const QString &path, const std::function<void(SqlConn &)> &write)
{
    try {
        SqlConn conn(path, SqlConn::Mode::ReadWriteCreate);
        LocalDb::waitForLocks(conn);
        SqlTxn txn(conn, SqlTxn::Kind::Immediate);
        write(conn);
        txn.commit();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}

QCoro::Task<> aside_write::run(QString path, std::function<void(SqlConn &)> write)
{
    QFuture<std::exception_ptr> done = QtConcurrent::run(&inTransaction, path, std::move(write));
    const std::exception_ptr failure = co_await done;
    if (failure)
        std::rethrow_exception(failure);
}
