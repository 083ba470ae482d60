/*
 * Builds a stand-alone copy of the earlier app's data folder for the import tests. Constructing an
 * EarlierApp makes the folders, the write methods then place settings, sign-in or database in
 * them, and snapshot() reads everything back so that a test can show the import changed nothing.
 * The object keeps only the root path, so all state lives on disk and each file is absent until
 * its writer is called.
 */
#pragma once

#include "core/Dpapi.h"
#include "data/Creds.h"
#include "data/SavedCred.h"
#include "data/SqlConn.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <stdexcept>

namespace test_support {

// Lays out the earlier desktop app's folder under LOCALAPPDATA the way that
// app left it: settings file, protected sign-in, offline database.
class EarlierApp {
public:
    explicit EarlierApp(const QString &localAppData);

    QString root() const { return root_; }
    QString prefsPath() const { return root_ + "/Settings/preferences.dat"; }
    QString credPath() const { return root_ + "/Data/sec-od-cred.bin"; }
    QString dbPath() const { return root_ + "/Data/od-offline.db3"; }

    void writePrefs(const QByteArray &json) const;
    // Sealed with this device's protector, so it opens here.
    void writeCred(const SavedCred &cred) const;
    void writeFile(const QString &path, const QByteArray &bytes) const;
    // An older schema: the queue without its error columns, the count lines
    // without the live-balance flag; two operations and one count line.
    void writeOldDatabase() const;

    // Every file under the folder with its bytes.
    QMap<QString, QByteArray> snapshot() const;

private:
    QString root_;
};

inline EarlierApp::EarlierApp(const QString &localAppData)
    : root_(localAppData + "/OrvaneDistributors.App/OrvaneDistributors.App")
{
    // QFile does not create parent folders, so both must exist before a write method runs.
    QDir().mkpath(root_ + "/Settings");
    QDir().mkpath(root_ + "/Data");
}

inline void EarlierApp::writeFile(const QString &path, const QByteArray &bytes) const
{
    QFile file(path);
    // A failed open or a short write throws, which stops a test during setup instead of letting it
    // import a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

inline void EarlierApp::writePrefs(const QByteArray &json) const { writeFile(prefsPath(), json); }

inline void EarlierApp::writeCred(const SavedCred &cred) const
{
    // The entropy is part of the seal: the bytes open only when the reader passes the same value.
    writeFile(credPath(), Dpapi::protect(cred.toJson(), Creds::defaultEntropy.toUtf8()));
}

inline void EarlierApp::writeOldDatabase() const
{
    SqlConn conn(dbPath(), SqlConn::Mode::ReadWriteCreate);
    conn.exec(R"(CREATE TABLE "KvRow" ("Key" varchar primary key not null, "Json" varchar, "UpdatedAt" bigint))");
    conn.exec(R"(CREATE TABLE "PendingOp" ("Id" integer primary key autoincrement not null, "Scope" varchar,
                 "Kind" varchar, "Tp" integer, "Prop" integer, "PayloadJson" varchar, "Descr" varchar,
                 "Total" float, "CreatedAt" bigint))");
    conn.exec(R"(CREATE TABLE "CountLine" ("Id" integer primary key autoincrement not null, "Scope" varchar,
                 "Wid" integer, "Mid" integer, "Num" varchar, "Code" varchar, "Name" varchar, "UnitName" varchar,
                 "Qty" float, "Balance" float, "BalanceAt" bigint, "CreatedAt" bigint, "UpdatedAt" bigint))");
    // The Json column holds JSON text, so a plain string keeps its double quotes inside the SQL
    // quotes.
    conn.exec(R"(INSERT INTO "KvRow" VALUES ('acme:rep:catstamp', '"2025-11-02"', 638000000000000000))");
    // Id is left out, so the new table numbers the rows 1 (invoice) and 2 (voucher). Tests rely on
    // this order, and one edits the voucher through Id 2.
    conn.exec(R"(INSERT INTO "PendingOp" ("Scope", "Kind", "Tp", "Prop", "PayloadJson", "Descr", "Total", "CreatedAt")
                 VALUES ('acme:rep', 'invoice', 22, 1, '{"GetTotalNet":115.5}', 'فاتورة مبيعات', 115.5, 638700000000000000),
                        ('acme:rep', 'voucher', 7, 0, '{"GetTotal":40}', 'سند قبض', 40, 638700000100000000))");
    // The line belongs to Wid 3; a test that stores its own line under Wid 9 can tell the two
    // apart.
    conn.exec(R"(INSERT INTO "CountLine" ("Scope", "Wid", "Mid", "Num", "Code", "Name", "UnitName", "Qty", "Balance",
                 "BalanceAt", "CreatedAt", "UpdatedAt")
                 VALUES ('acme:rep', 3, 501, 'M-501', '6281000000011', 'أرز بسمتي', 'كيس', 12.5, 30, 0,
                         638700000000000000, 638700000000000000))");
}

inline QMap<QString, QByteArray> EarlierApp::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Subdirectories and hidden files are included, so side files that SQLite leaves beside the
    // database, such as a write-ahead log or a journal, count as changes too.
    QDirIterator it(root_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Keys are relative to the root, for example Data/od-offline.db3, and the map sorts them,
        // so two snapshots compare equal whatever order the folder is listed in.
        files.insert(QDir(root_).relativeFilePath(path), file.readAll());
    }
    return files;
}

}
