#pragma once

#include "data/SqlStmt.h"

#include <QString>

struct sqlite3;

// Owns one SQLite connection; closing happens at destruction or on close().
class SqlConn {
public:
    enum class Mode { ReadWriteCreate, ReadOnly };

    SqlConn(const QString &path, Mode mode);
    ~SqlConn();
    SqlConn(SqlConn &&other) noexcept;
    SqlConn &operator=(SqlConn &&other) noexcept;
    SqlConn(const SqlConn &) = delete;
    SqlConn &operator=(const SqlConn &) = delete;

    // Runs statements that take no parameters and give no rows.
    void exec(const QString &sql);
    SqlStmt prepare(const QString &sql);
    qint64 lastInsertId() const;
    // Copies the whole database into the target's through SQLite's backup, so
    // what sits in a write-ahead log beside the file comes along.
    void backupTo(SqlConn &target);
    bool isOpen() const { return db_ != nullptr; }
    void close();

private:
    sqlite3 *handle() const;
    sqlite3 *db_ = nullptr;
};
