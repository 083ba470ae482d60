/*
 * Opens the SQLite file and brings its schema up to the table and index lists held here. openAt
 * sets the lock wait, then upkeep compares the lists with what the file reports and runs the
 * missing statements in one transaction. createText, columnNames and counts read the same table
 * list, so a new column is declared in one place.
 */
#include "data/LocalDb.h"

#include "core/AppPaths.h"
#include "data/SqlTxn.h"

#include <QRegularExpression>
#include <QSet>

const QString LocalDb::fileName = QStringLiteral("od-offline.db3");

namespace {

QString quoted(const QString &name) { return '"' + name + '"'; }

// Collects one text column over all rows. SQLite answers table_info for an unknown table with no
// rows, so the set is then empty.
QSet<QString> namesOf(SqlConn &conn, const QString &sql, const QString &column)
{
    QSet<QString> names;
    SqlStmt stmt = conn.prepare(sql);
    while (stmt.step())
        names.insert(stmt.text(column));
    return names;
}

// Cuts a declaration to its bare type: "varchar primary key not null" gives "varchar". SQLite
// cannot add a primary key column to an existing table, nor a NOT NULL one without a default.
QString firstWord(const QString &type) { return type.section(' ', 0, 0); }

}

const QList<LocalDb::Table> &LocalDb::tables()
{
    // A column added here reaches existing files through upkeepSteps. A changed type does not,
    // since only names are compared.
    static const QList<Table> all = {
        {"KvRow", {{"Key", "varchar primary key not null"}, {"Json", "varchar"}, {"UpdatedAt", "bigint"}}},
        {"PendingOp",
         {{"Id", "integer primary key autoincrement not null"},
          {"Scope", "varchar"},
          {"Kind", "varchar"},
          {"Tp", "integer"},
          {"Prop", "integer"},
          {"PayloadJson", "varchar"},
          {"Descr", "varchar"},
          {"Total", "float"},
          {"CreatedAt", "bigint"},
          {"Attempts", "integer"},
          {"LastError", "varchar"}}},
        {"CountLine",
         {{"Id", "integer primary key autoincrement not null"},
          {"Scope", "varchar"},
          {"Wid", "integer"},
          {"Mid", "integer"},
          {"Num", "varchar"},
          {"Code", "varchar"},
          {"Name", "varchar"},
          {"UnitName", "varchar"},
          {"Qty", "float"},
          {"Balance", "float"},
          {"BalanceAt", "bigint"},
          {"BalanceLive", "integer"},
          {"CreatedAt", "bigint"},
          {"UpdatedAt", "bigint"}}},
    };
    return all;
}

const QStringList &LocalDb::indexTexts()
{
    // upkeepSteps reads the index name from the quotes after EXISTS, so each text must keep that
    // form.
    static const QStringList all = {
        R"(CREATE INDEX IF NOT EXISTS "PendingOp_Scope" on "PendingOp"("Scope"))",
        R"(CREATE INDEX IF NOT EXISTS "CountLine_Scope" on "CountLine"("Scope"))",
        R"(CREATE INDEX IF NOT EXISTS "CountLine_Wid" on "CountLine"("Wid"))",
    };
    return all;
}

QString LocalDb::createText(const Table &table)
{
    QStringList pieces;
    for (const Column &c : table.columns)
        pieces << quoted(c.name) + ' ' + c.type + ' ';
    return "CREATE TABLE " + quoted(table.name) + " (\n" + pieces.join(",\n") + ");";
}

QStringList LocalDb::columnNames(const QString &table)
{
    QStringList names;
    for (const Table &t : tables()) {
        if (t.name == table) {
            for (const Column &c : t.columns)
                names << c.name;
        }
    }
    return names;
}

QStringList LocalDb::upkeepSteps(SqlConn &conn)
{
    QStringList steps;
    for (const Table &table : tables()) {
        const QSet<QString> present =
            namesOf(conn, "PRAGMA table_info(" + quoted(table.name) + ")", QStringLiteral("name"));
        // No columns means no table; createText makes it with all its columns, so none is left to
        // add.
        if (present.isEmpty()) {
            steps << createText(table);
            continue;
        }
        for (const Column &c : table.columns) {
            if (!present.contains(c.name))
                steps << "alter table " + quoted(table.name) + " add column " + quoted(c.name) + ' ' + firstWord(c.type);
        }
    }
    const QSet<QString> indexes =
        namesOf(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"), QStringLiteral("name"));
    static const QRegularExpression indexName(R"re(EXISTS "([^"]+)")re");
    for (const QString &text : indexTexts()) {
        // Compared by name alone: a new definition under an old name leaves the existing index as
        // it is.
        if (!indexes.contains(indexName.match(text).captured(1)))
            steps << text;
    }
    return steps;
}

// The steps are worked out again under the write lock, so two processes
// opening a new file at once do not both try to create the tables.
void LocalDb::upkeep(SqlConn &conn)
{
    // A file that is already up to date is only read, so opening it takes no write lock.
    if (upkeepSteps(conn).isEmpty())
        return;
    SqlTxn txn(conn, SqlTxn::Kind::Immediate);
    for (const QString &step : upkeepSteps(conn))
        conn.exec(step);
    txn.commit();
}

// Reaches connections that call waitForLocks afterwards; those already open keep the wait they
// were given.
void LocalDb::setBusyTimeout(std::chrono::milliseconds wait) { busyTimeoutMs_ = wait.count(); }

void LocalDb::waitForLocks(SqlConn &conn)
{
    conn.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs_.load()));
}

std::shared_ptr<LocalDb> LocalDb::openAt(const QString &path)
{
    SqlConn conn(path, SqlConn::Mode::ReadWriteCreate);
    // Comes before upkeep, so that its schema reads and its write lock already wait for another
    // process.
    waitForLocks(conn);
    upkeep(conn);
    return std::make_shared<LocalDb>(std::move(conn), path);
}

QCoro::Task<std::shared_ptr<LocalDb>> LocalDb::open(std::optional<QString> path)
{
    if (path)
        co_return openAt(*path);
    const QString folder = co_await AppPaths::data();
    co_return openAt(folder + '/' + fileName);
}

QList<QPair<QString, qint64>> LocalDb::counts()
{
    QList<QPair<QString, qint64>> out;
    for (const Table &table : tables()) {
        SqlStmt stmt = conn_.prepare("SELECT COUNT(*) AS n FROM " + quoted(table.name));
        // COUNT without GROUP BY gives exactly one row, 0 for an empty table, so a single step is
        // enough.
        stmt.step();
        out.append({table.name, stmt.wholeOrNone(QStringLiteral("n")).value_or(0)});
    }
    return out;
}

QString LocalDb::integrity()
{
    SqlStmt stmt = conn_.prepare(QStringLiteral("PRAGMA integrity_check"));
    // Takes the first row only: "ok" for a sound file, otherwise the first problem SQLite reports.
    return stmt.step() ? stmt.text(stmt.columnNames().value(0)) : QString();
}

void LocalDb::close() { conn_.close(); }
