#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

// Reads and writes of one chunked list take turns: each hands the event loop turns
// between its chunks, so a second write must not fill the same generation and a
// write must not drop the chunks a read is still going through.
class ChunkWriters : public QObject {
    Q_OBJECT
public:
    // Returns once no other write of the key runs; the caller then holds the key.
    static QCoro::Task<> take(QString key);
    static void give(const QString &key);

    static void resetForTest();

signals:
    void freed();

private:
    static ChunkWriters &instance();
    QSet<QString> busy_;
};
