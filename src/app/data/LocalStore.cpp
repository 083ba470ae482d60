#include "data/LocalStore.h"

#include "core/AppPaths.h"
#include "data/SqlTxn.h"
#include "data/StoreGate.h"
#include "data/Ticks.h"

namespace {

StoreGate &gate()
{
    static StoreGate g;
    return g;
}

SqlValue orNull(const std::optional<QString> &text) { return text ? SqlValue(*text) : SqlValue(); }

QList<SqlValue> opFields(const PendingOp &op)
{
    return {op.scope,          op.kind,  op.tp, op.prop, op.payloadJson, op.descr, op.total,
            Ticks::fromLocal(op.createdAt), op.attempts, orNull(op.lastError)};
}

QList<SqlValue> lineFields(const CountLine &line)
{
    return {line.scope,
            line.wid,
            line.mid,
            line.num,
            line.code,
            line.name,
            line.unitName,
            line.qty,
            line.balance,
            Ticks::fromLocal(line.balanceAt),
            qint64(line.balanceLive ? 1 : 0),
            Ticks::fromLocal(line.createdAt),
            Ticks::fromLocal(line.updatedAt)};
}

void bindList(SqlStmt &stmt, const QList<SqlValue> &values)
{
    for (int i = 0; i < values.size(); ++i)
        stmt.bind(i + 1, values[i]);
}

}

std::shared_ptr<LocalDb> &LocalStore::opened()
{
    static std::shared_ptr<LocalDb> db;
    return db;
}

QCoro::Task<std::shared_ptr<LocalDb>> LocalStore::db()
{
    co_await gate().pass();
    if (opened())
        co_return opened();
    gate().beginOpening();
    std::exception_ptr failure;
    try {
        opened() = co_await LocalDb::open();
    } catch (...) {
        failure = std::current_exception();
    }
    gate().endOpening();
    if (failure)
        std::rethrow_exception(failure);
    co_return opened();
}

void LocalStore::close()
{
    if (opened())
        opened()->close();
    opened().reset();
}

QString LocalStore::filePath()
{
    if (opened())
        return opened()->path();
    return AppPaths::dataSync() + '/' + LocalDb::fileName;
}

void LocalStore::hold() { gate().hold(); }

void LocalStore::release() { gate().release(); }

QCoro::Task<qint64> LocalStore::enqueue(PendingOp op)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(
        R"(INSERT INTO "PendingOp" ("Scope","Kind","Tp","Prop","PayloadJson","Descr","Total","CreatedAt","Attempts","LastError") VALUES (?,?,?,?,?,?,?,?,?,?))");
    bindList(stmt, opFields(op));
    stmt.run();
    co_return d->conn().lastInsertId();
}

QCoro::Task<QList<PendingOp>> LocalStore::pending(QString scope)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(R"(SELECT * FROM "PendingOp" WHERE "Scope" = ? ORDER BY "Id")");
    stmt.bindAll({scope});
    QList<PendingOp> ops;
    while (stmt.step())
        ops << PendingOp::fromRow(stmt);
    co_return ops;
}

QCoro::Task<qint64> LocalStore::pendingCount(QString scope)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(R"(SELECT COUNT(*) AS n FROM "PendingOp" WHERE "Scope" = ?)");
    stmt.bindAll({scope});
    stmt.step();
    co_return stmt.wholeOrNone("n").value_or(0);
}

QCoro::Task<QList<ScopeCount>> LocalStore::pendingScopes()
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(
        R"(SELECT "Scope" AS Scope, COUNT(*) AS Cnt FROM "PendingOp" GROUP BY "Scope" ORDER BY Cnt DESC)");
    QList<ScopeCount> out;
    while (stmt.step())
        out << ScopeCount{stmt.text("Scope"), stmt.wholeOrNone("Cnt").value_or(0)};
    co_return out;
}

QCoro::Task<> LocalStore::updateOp(PendingOp op)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(
        R"(UPDATE "PendingOp" SET "Scope"=?,"Kind"=?,"Tp"=?,"Prop"=?,"PayloadJson"=?,"Descr"=?,"Total"=?,"CreatedAt"=?,"Attempts"=?,"LastError"=? WHERE "Id"=?)");
    bindList(stmt, opFields(op) << SqlValue(op.id));
    stmt.run();
}

QCoro::Task<> LocalStore::deleteOp(qint64 id)
{
    auto d = co_await db();
    d->conn().prepare(R"(DELETE FROM "PendingOp" WHERE "Id" = ?)").bindAll({id}).run();
}

QCoro::Task<CountLine> LocalStore::saveCountLine(CountLine line)
{
    auto d = co_await db();
    line.updatedAt = Clock::now();
    if (line.id < 1) {
        line.createdAt = line.updatedAt;
        SqlStmt stmt = d->conn().prepare(
            R"(INSERT INTO "CountLine" ("Scope","Wid","Mid","Num","Code","Name","UnitName","Qty","Balance","BalanceAt","BalanceLive","CreatedAt","UpdatedAt") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?))");
        bindList(stmt, lineFields(line));
        stmt.run();
        line.id = d->conn().lastInsertId();
    } else {
        SqlStmt stmt = d->conn().prepare(
            R"(UPDATE "CountLine" SET "Scope"=?,"Wid"=?,"Mid"=?,"Num"=?,"Code"=?,"Name"=?,"UnitName"=?,"Qty"=?,"Balance"=?,"BalanceAt"=?,"BalanceLive"=?,"CreatedAt"=?,"UpdatedAt"=? WHERE "Id"=?)");
        bindList(stmt, lineFields(line) << SqlValue(line.id));
        stmt.run();
    }
    co_return line;
}

QCoro::Task<QList<CountLine>> LocalStore::countLines(QString scope, qint64 wid)
{
    auto d = co_await db();
    SqlStmt stmt = d->conn().prepare(R"(SELECT * FROM "CountLine" WHERE "Scope" = ? AND "Wid" = ? ORDER BY "Id")");
    stmt.bindAll({scope, wid});
    QList<CountLine> lines;
    while (stmt.step())
        lines << CountLine::fromRow(stmt);
    co_return lines;
}

QCoro::Task<> LocalStore::clearCount(QString scope, qint64 wid)
{
    auto d = co_await db();
    d->conn().prepare(R"(DELETE FROM "CountLine" WHERE "Scope" = ? AND "Wid" = ?)").bindAll({scope, wid}).run();
}

QCoro::Task<> LocalStore::deleteCountLine(qint64 id)
{
    auto d = co_await db();
    d->conn().prepare(R"(DELETE FROM "CountLine" WHERE "Id" = ?)").bindAll({id}).run();
}

void LocalStore::resetForTest()
{
    close();
    gate().reset();
}
