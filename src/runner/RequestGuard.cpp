#include "runner/RequestGuard.h"

#include "net/UrlOrigin.h"
#include "runner/PrintHostAddress.h"

RequestGuard::Route RequestGuard::RouteOf(const QUrl &url, const QByteArray &method) const
{
    if (PrintHostAddress::IsVirtualHost(url) || url.scheme() == QLatin1String("data"))
        return Route::Pass;
    if (method == "GET" && UrlOrigin::same(url, server_))
        return Route::ThroughProgram;
    return Route::Block;
}

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    switch (RouteOf(info.requestUrl(), info.requestMethod())) {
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
