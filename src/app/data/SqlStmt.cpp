/*
 * Wraps one prepared SQLite statement from compilation to finalising. Values are bound by
 * position, rows are advanced one step at a time, and columns are read through a name-to-index map
 * built once at construction. Column reads are valid only while the statement stands on a row. Any
 * SQLite failure in preparing, binding or stepping goes through one function that throws with the
 * connection's message.
 */
#include "data/SqlStmt.h"

#include "data/SqliteError.h"

#include <sqlite3.h>
#include <utility>

SqlStmt::SqlStmt(sqlite3 *db, const QString &sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in the text is compiled; the null last argument drops where the
    // rest begins. On failure SQLite leaves the statement null, so throwing from the constructor
    // leaks nothing.
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    const int n = sqlite3_column_count(stmt_);
    // When two result columns share a name the later one replaces the earlier in the map, so joins
    // need aliases to reach both.
    for (int i = 0; i < n; ++i)
        columns_.insert(QString::fromUtf8(sqlite3_column_name(stmt_, i)), i);
}

// Finalising null does nothing, which is what a moved-from statement relies on.
SqlStmt::~SqlStmt() { sqlite3_finalize(stmt_); }

SqlStmt::SqlStmt(SqlStmt &&other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), columns_(std::move(other.columns_))
{
}

void SqlStmt::fail(int rc) const
{
    // The message describes the connection's latest failure, so this must run before any other
    // call on the same connection.
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqliteError(rc, message);
}

SqlStmt &SqlStmt::bind(int index, const SqlValue &value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (const auto *i = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (const auto *d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (const auto *s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy at once; the local buffer is gone by the
        // time the statement is stepped.
        rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    } else {
        const QByteArray &bytes = std::get<QByteArray>(value);
        rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

SqlStmt &SqlStmt::bindAll(std::initializer_list<SqlValue> values)
{
    // SQLite numbers parameters from 1, and index 0 would be refused as out of range.
    int index = 1;
    for (const SqlValue &v : values)
        bind(index++, v);
    return *this;
}

SqlStmt &SqlStmt::bindUtf8(int index, QByteArrayView utf8)
{
    // The bytes are not checked, so the caller must pass valid UTF-8. They are copied, so the view
    // need not outlive the call.
    const int rc = sqlite3_bind_text64(stmt_, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

bool SqlStmt::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

void SqlStmt::run()
{
    // Stepping to the end is what completes the statement; rows it gives, if any, are discarded.
    while (step()) {
    }
}

void SqlStmt::reset()
{
    // The returned code is ignored because it only repeats a failure that step() has already
    // thrown.
    sqlite3_reset(stmt_);
    // Resetting alone keeps the old values; clearing makes a parameter that is not bound again
    // NULL, not left over from the last run.
    sqlite3_clear_bindings(stmt_);
}

QStringList SqlStmt::columnNames() const
{
    QStringList names;
    for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
        names << QString::fromUtf8(sqlite3_column_name(stmt_, i));
    return names;
}

bool SqlStmt::has(const QString &column) const { return columns_.contains(column); }

int SqlStmt::indexOf(const QString &column) const
{
    const auto it = columns_.constFind(column);
    // A misspelt or unselected column throws here instead of reading as NULL.
    if (it == columns_.constEnd())
        throw SqliteError(SQLITE_RANGE, "no column named " + column);
    return *it;
}

SqlValue SqlStmt::value(int index) const
{
    // The type is asked before any value is fetched, because fetching in another form can convert
    // the column and make its type undefined.
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt_, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, index);
    case SQLITE_TEXT: {
        // The text pointer is fetched before the length: this call settles the UTF-8 form that the
        // byte count then measures. The length also keeps embedded zero characters.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, index));
        return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, index));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt_, index));
        return QByteArray(p, sqlite3_column_bytes(stmt_, index));
    }
    default:
        return std::monostate{};
    }
}

SqlValue SqlStmt::value(const QString &column) const { return value(indexOf(column)); }

bool SqlStmt::isNull(const QString &column) const
{
    return sqlite3_column_type(stmt_, indexOf(column)) == SQLITE_NULL;
}

// The column's index when it holds a number; none when it is null.
std::optional<int> SqlStmt::numericIndexOf(const QString &column, const char *kind) const
{
    const int i = indexOf(column);
    // Tests the stored type, not the content, so a text "12" throws a mismatch although SQLite
    // itself would convert it.
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return i;
    default:
        throw SqliteError(SQLITE_MISMATCH, "column " + column + " does not hold " + QLatin1String(kind));
    }
}

std::optional<qint64> SqlStmt::wholeOrNone(const QString &column) const
{
    const std::optional<int> i = numericIndexOf(column, "a whole number");
    if (!i)
        return std::nullopt;
    // A real column is accepted as well and loses its fraction: 2.9 reads as 2.
    return qint64(sqlite3_column_int64(stmt_, *i));
}

std::optional<double> SqlStmt::numberOrNone(const QString &column) const
{
    const std::optional<int> i = numericIndexOf(column, "a number");
    if (!i)
        return std::nullopt;
    return sqlite3_column_double(stmt_, *i);
}

QString SqlStmt::text(const QString &column) const
{
    // Numbers are turned into text here too, so a key stored as integer 7 reads as "7".
    const SqlValue v = value(column);
    if (const auto *s = std::get_if<QString>(&v))
        return *s;
    if (const auto *i = std::get_if<qint64>(&v))
        return QString::number(*i);
    // 17 significant digits let any double be read back exactly, at the price of forms such as
    // 0.10000000000000001 for 0.1.
    if (const auto *d = std::get_if<double>(&v))
        return QString::number(*d, 'g', 17);
    if (const auto *b = std::get_if<QByteArray>(&v))
        return QString::fromUtf8(*b);
    return {};
}

QByteArray SqlStmt::utf8(int index) const
{
    // A number is converted to text by this call, so it must precede the byte count; a NULL column
    // gives a null pointer and hence an empty array.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, index));
    return p ? QByteArray(p, sqlite3_column_bytes(stmt_, index)) : QByteArray();
}
