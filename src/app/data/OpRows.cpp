/*
 * Turns an operation into a list of column values and inserts it as one row. Binding goes by
 * position, so fields() must keep the order of the column list in insert().
 */
#include "data/OpRows.h"

#include "data/SqlConn.h"
#include "data/Ticks.h"

QList<SqlValue> OpRows::fields(const PendingOp &op)
{
    return {op.scope,          op.kind,  op.tp, op.prop, op.payloadJson, op.descr, op.total,
            Ticks::fromLocal(op.createdAt.local()), op.attempts, op.lastError ? SqlValue(*op.lastError) : SqlValue()};
}

qint64 OpRows::insert(SqlConn &conn, const PendingOp &op)
{
    SqlStmt stmt = conn.prepare(
        R"(INSERT INTO "PendingOp" ("Scope","Kind","Tp","Prop","PayloadJson","Descr","Total","CreatedAt","Attempts","LastError") VALUES (?,?,?,?,?,?,?,?,?,?))");
    const QList<SqlValue> values = fields(op);
    for (int i = 0; i < values.size(); ++i)
        stmt.bind(i + 1, values[i]);
    stmt.run();
    // The statement leaves the id out, so SQLite assigns it and the same connection hands it back.
    return conn.lastInsertId();
}
