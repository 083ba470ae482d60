#include "data/SqlTxn.h"

#include "data/SqlConn.h"

SqlTxn::SqlTxn(SqlConn &conn, Kind kind) : conn_(conn)
{
    conn_.exec(kind == Kind::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

SqlTxn::~SqlTxn()
{
    if (!open_)
        return;
    try {
        conn_.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // A failed statement may already have ended the transaction.
    }
}

void SqlTxn::commit()
{
    conn_.exec(QStringLiteral("COMMIT"));
    open_ = false;
}
