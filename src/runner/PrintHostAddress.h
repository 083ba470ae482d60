#pragma once

#include <QString>
#include <QUrl>

// The print host's virtual host: a scheme of our own on a name under a
// reserved top-level domain, so it can never reach a network.
class PrintHostAddress {
public:
    static constexpr auto scheme = "qelprint";
    static constexpr auto host = "rorod.invalid";

    // Must run before the application object exists.
    static void RegisterScheme();

    static QUrl PageUrl();          // qelprint://rorod.invalid/doc
    static QString PageAddress();   // its exact text
    static QString FontPrefix();    // qelprint://rorod.invalid/fonts/
    static QString ServerPrefix();  // qelprint://rorod.invalid/server/
    static bool IsVirtualHost(const QUrl &url);

    // The company server's address as the page fetches it: the path and query under
    // the server prefix. `ServerUrl` turns it back, onto the given server.
    static QUrl ForServer(const QUrl &onServer);
    static QUrl ServerUrl(const QUrl &forServer, const QUrl &server);
};
