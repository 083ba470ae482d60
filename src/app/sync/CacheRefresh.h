#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The plan of one cache refresh and its weighted progress: every read the screens need
// offline, each store, branch and rate pair read once, the catalogue only when it changed.
class CacheRefresh {
public:
    static QCoro::Task<> run(bool force);

private:
    struct Book {
        qint64 tp = 0;
        qint64 prop = 0;
        QString name;
    };
    struct Run;
    using Read = std::function<QCoro::Task<>()>;

    static void plan(int weight, int steps);
    static void drop(int weight, int steps);
    static void begin(const QString &text);
    static void advance(int weight);
    // Runs one read as a step: its failure ends only the step.
    static QCoro::Task<> step(std::shared_ptr<Run> run, QString text, int weight, Read read);
    static QCoro::Task<bool> readOk(Read read);

    // The reads of the plan before the sales books, in order, one step each.
    static QList<std::pair<QString, Read>> commonReads(const QList<Book> &takes, const QList<Book> &pays);
    static QCoro::Task<> salesBook(std::shared_ptr<Run> run, Book book);
    static Read catalogueRead(qint64 store, qint64 branch, std::optional<QString> stamp, std::shared_ptr<int> pages);
    static QCoro::Task<> catalogue(std::shared_ptr<Run> run, qint64 store, qint64 branch);
    static QCoro::Task<> transfers(std::shared_ptr<Run> run, QList<Book> books);
    static QCoro::Task<> service(std::shared_ptr<Run> run);
    static QCoro::Task<> complete();
    static bool online();
};
