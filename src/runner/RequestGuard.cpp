/*
 * Sorts each request in `RouteOf` and carries the verdict out in `interceptRequest`; what matches
 * no rule is blocked.
 */
#include "runner/RequestGuard.h"

#include "net/UrlOrigin.h"
#include "runner/PrintHostAddress.h"

bool RequestGuard::IsDrawnFrom(Kind kind)
{
    return kind == QWebEngineUrlRequestInfo::ResourceTypeImage ||
           kind == QWebEngineUrlRequestInfo::ResourceTypeFontResource ||
           kind == QWebEngineUrlRequestInfo::ResourceTypeStylesheet;
}

RequestGuard::Route RequestGuard::RouteOf(const QUrl &url, const QByteArray &method, Kind kind) const
{
    // The main frame is settled here alone: the page's address with a fragment such as `#top`
    // passes, with a query added it does not.
    if (kind == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return url.adjusted(QUrl::RemoveFragment) == PrintHostAddress::PageUrl() ? Route::Pass : Route::Block;
    if (method != "GET" || !IsDrawnFrom(kind))
        return Route::Block;
    // Comes before the server test, so an address already turned into the print host's is not
    // redirected again.
    if (PrintHostAddress::IsVirtualHost(url) || url.scheme() == QLatin1String("data"))
        return Route::Pass;
    if (UrlOrigin::same(url, server_))
        return Route::ThroughProgram;
    return Route::Block;
}

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    switch (RouteOf(info.requestUrl(), info.requestMethod(), info.resourceType())) {
    case Route::Pass:
        return;
    case Route::ThroughProgram:
        info.redirect(PrintHostAddress::ForServer(info.requestUrl()));
        return;
    case Route::Block:
        info.block(true);
        return;
    }
}
