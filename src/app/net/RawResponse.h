#pragma once

#include <QByteArray>
#include <QString>

// One reply of the server as received: the status (a redirect stays 3xx), the body
// after transparent decompression, its content type and the milliseconds until the
// reply headers.
struct RawResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    qint64 ttfbMs = 0;

    // Malformed UTF-8 reads as replacement characters instead of failing.
    QString text() const { return QString::fromUtf8(body); }
};
