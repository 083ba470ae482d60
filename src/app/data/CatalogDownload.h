#pragma once

#include "net/PosItem.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>

// The whole catalogue fetched in pages, with the rules that end the download
// when the server runs out, ignores the skip, or never stops.
class CatalogDownload {
public:
    static constexpr qint64 pageSize = 1000;
    static constexpr int maxRequests = 100;

    using Fetch = std::function<QCoro::Task<QList<PosItem>>(qint64 skip, qint64 take)>;
    using FirstPage = std::function<void(const QList<PosItem> &)>;
    using OnPage = std::function<void(qint64 countSoFar)>;

    struct Result {
        QList<PosItem> items;
        // False when a later page timed out: the list is only the pages before it.
        bool complete = true;
    };

    // A network fault on the first page and every other failure go to the caller.
    static QCoro::Task<Result> run(Fetch fetch, FirstPage firstPage = {}, OnPage onPage = {});

private:
    static QCoro::Task<std::optional<QList<PosItem>>> _page(Fetch fetch, qint64 skip);
    static void _tell(const std::function<void()> &call);
};
