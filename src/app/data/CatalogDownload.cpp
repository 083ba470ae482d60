/*
 * Requests pages one after another and appends them to one list until a rule ends the loop. An
 * empty or short page ends it with the list complete, a later page that times out with it
 * incomplete.
 */
#include "data/CatalogDownload.h"

#include "net/NetFault.h"

QCoro::Task<std::optional<QList<PosItem>>> CatalogDownload::_page(Fetch fetch, qint64 skip)
{
    try {
        co_return co_await fetch(skip, pageSize);
    } catch (const NetFault &fault) {
        if (!fault.isTimeout || skip == 0)
            throw;
    }
    co_return std::nullopt;
}

void CatalogDownload::_tell(const std::function<void()> &call)
{
    // A screen's callback never stops the download.
    try {
        call();
    } catch (...) {
    }
}

QCoro::Task<CatalogDownload::Result> CatalogDownload::run(Fetch fetch, FirstPage firstPage, OnPage onPage)
{
    Result result;
    qint64 firstId = 0;
    for (int p = 0; p < maxRequests; ++p) {
        // The third request, p = 2, skips 2000 items.
        const qint64 skip = pageSize * p;
        const std::optional<QList<PosItem>> page = co_await _page(fetch, skip);
        if (!page) {
            result.complete = false;
            break;
        }
        if (page->isEmpty())
            break;
        if (p == 0) {
            firstId = page->first().getMID();
            // Only a full first page is announced early, since a shorter one is already the whole
            // list.
            if (page->size() == pageSize && firstPage)
                _tell([&] { firstPage(*page); });
        } else if (page->first().getMID() == firstId) {
            break; // the server ignored the skip
        }
        result.items.append(*page);
        if (onPage)
            _tell([&] { onPage(result.items.size()); });
        if (page->size() < pageSize)
            break;
    }
    co_return result;
}
