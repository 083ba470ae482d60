#pragma once

#include <QUrl>

// The origin of a web address: its scheme, host and port, the port a scheme implies counted.
class UrlOrigin {
public:
    // Both http or https, with the same host (in any case) and the same port.
    static bool same(const QUrl &a, const QUrl &b);
};
