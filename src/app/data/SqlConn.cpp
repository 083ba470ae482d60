/*
 * Wraps a SQLite connection handle so that exactly one object owns it. Operations that need the
 * connection fetch it through a check that throws once it is closed or moved from, and SQLite
 * failures become exceptions carrying the result code and message. Statements prepared here borrow
 * the handle.
 */
#include "data/SqlConn.h"

#include "core/Errors.h"
#include "core/OwnerOnly.h"
#include "data/SqliteError.h"

#include <sqlite3.h>
#include <utility>

SqlConn::SqlConn(const QString &path, Mode mode)
{
    // SQLite makes a new file (and its journals, which take the file's mode) readable by all.
    if (mode == Mode::ReadWriteCreate)
        OwnerOnly::createIfMissing(path);
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite may hand back a handle even when opening fails, and it must still be closed. The
        // message is copied first because it belongs to that handle; closing a null handle does
        // nothing.
        sqlite3_close_v2(db);
        throw SqliteError(rc, message + ": " + path);
    }
    // From here on calls return extended codes, so whoever compares a thrown code with a primary
    // one must mask it to the low byte.
    sqlite3_extended_result_codes(db, 1);
    db_ = db;
}

SqlConn::~SqlConn() { close(); }

// The source is left null, so its destructor closes nothing and any later use of it throws.
SqlConn::SqlConn(SqlConn &&other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

SqlConn &SqlConn::operator=(SqlConn &&other) noexcept
{
    // Without this check a self-move would close the connection it is meant to keep.
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

sqlite3 *SqlConn::handle() const
{
    if (!db_)
        throw StateError("the database connection is closed");
    return db_;
}

void SqlConn::exec(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite allocated this text, so it must be released with its own function, after the copy
        // above.
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
}

SqlStmt SqlConn::prepare(const QString &sql) { return SqlStmt(handle(), sql); }

qint64 SqlConn::lastInsertId() const { return sqlite3_last_insert_rowid(handle()); }

void SqlConn::backupTo(SqlConn &target)
{
    sqlite3 *to = target.handle();
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", handle(), "main");
    // A failed start is recorded on the target connection, not on the source.
    if (!backup)
        throw SqliteError(sqlite3_extended_errcode(to), QString::fromUtf8(sqlite3_errmsg(to)));
    // -1 copies all remaining pages in a single step, so success is SQLITE_DONE, not SQLITE_OK.
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finishing comes before either check, since it releases the backup object and must run even
    // when the step failed.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        throw SqliteError(stepped, QString::fromUtf8(sqlite3_errstr(stepped)));
    if (finished != SQLITE_OK)
        throw SqliteError(finished, QString::fromUtf8(sqlite3_errmsg(to)));
}

// close_v2 defers the real close until statements still alive are finalised.
void SqlConn::close()
{
    if (db_)
        sqlite3_close_v2(std::exchange(db_, nullptr));
}
