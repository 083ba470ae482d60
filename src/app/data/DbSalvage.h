#pragma once

#include "data/SqlValue.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class SqlConn;

// Reads what can still be read of the device-only tables (pending operations
// and count lines) from a database file that may be damaged.
class DbSalvage {
public:
    using Row = QList<QPair<QString, SqlValue>>;

    struct Table {
        std::optional<QList<Row>> rows; // nothing: the table could not be read at all
        bool lossy = false;
        bool complete() const { return rows && !lossy; }
    };
    struct Carried {
        Table ops;
        Table counts;
        bool complete() const { return ops.complete() && counts.complete(); }
    };

    // A missing file gives two empty tables; a file that cannot be opened, two nothings.
    static Carried read(const QString &path);

    // Used when the highest id cannot be found; a carry up to it may miss rows.
    static constexpr qint64 guessedHighestId = 5000;

private:
    static Table readTable(SqlConn &conn, const QString &table);
    static std::optional<qint64> highestId(SqlConn &conn, const QString &table);
};
