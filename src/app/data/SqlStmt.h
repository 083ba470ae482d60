#pragma once

#include "data/SqlValue.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Parameters bind by position (1-based); columns are
// read by name, since columns added by the schema upkeep come last.
class SqlStmt {
public:
    SqlStmt(sqlite3 *db, const QString &sql);
    ~SqlStmt();
    SqlStmt(SqlStmt &&other) noexcept;
    SqlStmt &operator=(SqlStmt &&) = delete;
    SqlStmt(const SqlStmt &) = delete;
    SqlStmt &operator=(const SqlStmt &) = delete;

    SqlStmt &bind(int index, const SqlValue &value);
    // Binds the values to ?1, ?2, ... in order.
    SqlStmt &bindAll(std::initializer_list<SqlValue> values);
    // Binds UTF-8 bytes as a text, sparing a round trip through QString.
    SqlStmt &bindUtf8(int index, QByteArrayView utf8);

    // Advances to the next row; false once the statement is done.
    bool step();
    // Runs a statement that gives no rows.
    void run();
    // Makes the statement ready to run again with new parameters.
    void reset();

    QStringList columnNames() const;
    bool has(const QString &column) const;
    SqlValue value(int index) const;
    SqlValue value(const QString &column) const;
    bool isNull(const QString &column) const;
    std::optional<qint64> wholeOrNone(const QString &column) const;  // nothing stays nothing; a text fails
    std::optional<double> numberOrNone(const QString &column) const; // likewise, whole numbers widen
    QString text(const QString &column) const;                       // nothing gives ""
    QByteArray utf8(int index) const;                                 // a text's bytes; nothing gives ""

private:
    int indexOf(const QString &column) const;
    std::optional<int> numericIndexOf(const QString &column, const char *kind) const;
    [[noreturn]] void fail(int rc) const;

    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
    QHash<QString, int> columns_;
};
