/*
 * Decides whether two addresses share an origin; http and https never match each other, and an
 * address without a host matches nothing.
 */
#include "net/UrlOrigin.h"

namespace {

bool isWeb(const QUrl &url) { return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"); }

// An https address that names no port counts as 443, so it equals one that spells 443 out.
int effectivePort(const QUrl &url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

}

bool UrlOrigin::same(const QUrl &a, const QUrl &b)
{
    return isWeb(a) && a.scheme() == b.scheme() && !a.host().isEmpty()
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}
