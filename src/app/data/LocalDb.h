#pragma once

#include "data/SqlConn.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// The device's SQLite file: cache rows, pending operations and count lines.
// There is no schema version; opening adds whatever tables, columns and
// indexes are missing, and never drops anything.
class LocalDb {
public:
    struct Column {
        QString name;
        QString type;
    };
    struct Table {
        QString name;
        QList<Column> columns;
    };

    static const QString fileName;
    // How long a statement waits for another program's lock on the file before it fails as
    // busy. Every connection to the file, the workers' too, takes it as it opens.
    static constexpr std::chrono::milliseconds defaultBusyTimeout{5000};
    static void setBusyTimeout(std::chrono::milliseconds wait);
    static void waitForLocks(SqlConn &conn);

    // Opens (creating when missing) and brings the schema up to date; without a
    // path, the application's file in the data folder.
    static QCoro::Task<std::shared_ptr<LocalDb>> open(std::optional<QString> path = std::nullopt);
    static std::shared_ptr<LocalDb> openAt(const QString &path);

    static const QList<Table> &tables();
    static const QStringList &indexTexts();
    static QString createText(const Table &table);
    static QStringList columnNames(const QString &table);

    QList<QPair<QString, qint64>> counts();
    QString integrity();
    void close();
    const QString &path() const { return path_; }
    SqlConn &conn() { return conn_; }

    explicit LocalDb(SqlConn conn, QString path) : conn_(std::move(conn)), path_(std::move(path)) {}

private:
    static QStringList upkeepSteps(SqlConn &conn);
    static void upkeep(SqlConn &conn);

    // Read by the workers' connections as they open.
    static inline std::atomic<qint64> busyTimeoutMs_ = defaultBusyTimeout.count();

    SqlConn conn_;
    QString path_;
};
