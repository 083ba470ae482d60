#include "runner/RequestGuard.h"

#include "runner/PrintHostAddress.h"

namespace {

int effectivePort(const QUrl &url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const bool web = a.scheme() == QLatin1String("http") || a.scheme() == QLatin1String("https");
    return web && a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           !a.host().isEmpty() && effectivePort(a) == effectivePort(b);
}

}

bool RequestGuard::Allows(const QUrl &url) const
{
    if (PrintHostAddress::IsVirtualHost(url) || url.scheme() == QLatin1String("data"))
        return true;
    if (!servers_)
        return false;
    const QList<QUrl> servers = servers_();
    return std::any_of(servers.begin(), servers.end(), [&](const QUrl &server) { return sameOrigin(url, server); });
}

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!Allows(info.requestUrl()))
        info.block(true);
}
