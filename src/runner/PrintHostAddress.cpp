/*
 * Builds and recognises the addresses of the print host's own scheme, and maps server addresses
 * into it and back. ForServer puts a server path under /server; ServerUrl takes that prefix off
 * and puts the server's origin back. RegisterScheme must run before the application object is
 * created, as Qt WebEngine requires.
 */
#include "runner/PrintHostAddress.h"

#include <QWebEngineUrlScheme>

void PrintHostAddress::RegisterScheme()
{
    QWebEngineUrlScheme documents(scheme);
    documents.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Same-origin font loads are CORS requests; nothing else is granted.
    documents.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(documents);
}

QString PrintHostAddress::PageAddress()
{
    return QString::fromLatin1(scheme) + QStringLiteral("://") + QString::fromLatin1(host) + QStringLiteral("/doc");
}

QUrl PrintHostAddress::PageUrl() { return QUrl(PageAddress()); }

QString PrintHostAddress::FontPrefix()
{
    return QString::fromLatin1(scheme) + QStringLiteral("://") + QString::fromLatin1(host) + QStringLiteral("/fonts/");
}

QString PrintHostAddress::ServerPrefix()
{
    return QString::fromLatin1(scheme) + QStringLiteral("://") + QString::fromLatin1(host) + QStringLiteral("/server/");
}

QUrl PrintHostAddress::ForServer(const QUrl &onServer)
{
    QUrl url(QString::fromLatin1(scheme) + QStringLiteral("://") + QString::fromLatin1(host));
    // Read encoded and set strictly, so escapes survive both ways: /a%2Fb becomes /server/a%2Fb,
    // not /server/a/b.
    url.setPath(QStringLiteral("/server") + onServer.path(QUrl::FullyEncoded), QUrl::StrictMode);
    url.setQuery(onServer.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QUrl PrintHostAddress::ServerUrl(const QUrl &forServer, const QUrl &server)
{
    QUrl url = server.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    // Cuts by length without looking at the prefix, so callers must pass a /server address:
    // /server/a gives /a.
    url.setPath(forServer.path(QUrl::FullyEncoded).mid(QStringLiteral("/server").size()), QUrl::StrictMode);
    url.setQuery(forServer.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

bool PrintHostAddress::IsVirtualHost(const QUrl &url)
{
    // A port of -1 means the address names none; one with an explicit port does not match.
    return url.scheme() == QLatin1String(scheme) && url.host() == QLatin1String(host) && url.port() == -1;
}
