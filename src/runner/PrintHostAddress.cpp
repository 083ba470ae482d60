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

bool PrintHostAddress::IsVirtualHost(const QUrl &url)
{
    return url.scheme() == QLatin1String(scheme) && url.host() == QLatin1String(host) && url.port() == -1;
}
