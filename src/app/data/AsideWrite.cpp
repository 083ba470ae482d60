/*
 * Writes run on pool threads, and a shared table of their futures, kept by id, lets a caller wait
 * for all of them. run() enters its future before it suspends and removes it once resumed. The
 * worker hands a failure back as a value, which run() raises again on its own side.
 */
#include "data/AsideWrite.h"

#include "data/LocalDb.h"
#include "data/SqlTxn.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

using Outcome = QFuture<std::exception_ptr>;

QHash<quint64, Outcome> &outstanding()
{
    static QHash<quint64, Outcome> writes;
    return writes;
}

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
    static quint64 lastId = 0;
    const quint64 id = ++lastId;
    Outcome done = QtConcurrent::run(&inTransaction, path, std::move(write));
    outstanding().insert(id, done);
    const std::exception_ptr failure = co_await done;
    outstanding().remove(id);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> aside_write::settled()
{
    // Another write may start while these are awaited, so the table is read again until a pass
    // finds none running.
    for (;;) {
        QList<Outcome> running;
        for (const Outcome &write : std::as_const(outstanding()))
            if (!write.isFinished())
                running << write;
        if (running.isEmpty())
            co_return;
        for (Outcome &write : running)
            co_await write;
    }
}
