/*
 * Damages the local database on purpose: it fills the cache, closes the store, then overwrites the
 * table's highest-numbered leaf page directly in the file.
 */
#include "support/DamagedStore.h"

#include "data/LocalStore.h"
#include "data/SqlConn.h"
#include "net/JsonValue.h"
#include "support/RunTask.h"

#include <QFile>
#include <stdexcept>

namespace test_support {

namespace {

struct Page {
    qint64 offset = 0;
    qint64 size = 0;
};

Page lastCachePage(const QString &path)
{
    SqlConn conn(path, SqlConn::Mode::ReadOnly);
    SqlStmt pages = conn.prepare(
        QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = 'KvRow' AND pagetype = 'leaf'"));
    if (!pages.step())
        throw std::runtime_error("the cache table has no pages");
    const qint64 page = std::get<qint64>(pages.value(0));
    qint64 pageSize = 4096;
    SqlStmt size = conn.prepare(QStringLiteral("PRAGMA page_size"));
    if (size.step())
        pageSize = std::get<qint64>(size.value(0));
    // SQLite numbers pages from 1, so page 5 of 4096 bytes starts at 16384.
    return {(page - 1) * pageSize, pageSize};
}

}

void damageTheCache(int rows)
{
    for (int i = 0; i < rows; ++i)
        runTask(LocalStore::set(QStringLiteral("demo:cache:%1").arg(i), JsonValue(QString(400, QChar(u'a' + i % 26)))));
    // The store has to be closed before its file is read for the page's place and written to
    // behind its back.
    LocalStore::close();
    const QString path = LocalStore::filePath();
    const Page page = lastCachePage(path);
    QFile file(path);
    // A short write counts as a failure, so a test never goes on with a half-damaged page.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(page.offset)
        || file.write(QByteArray(page.size, char(0xA5))) != page.size)
        throw std::runtime_error("the database file cannot be damaged");
}

}
