#pragma once

#include <QByteArray>
#include <QString>

// Protects the saved sign-in under the current user, with the platform's
// protector (on this platform: a per-user key in the data folder).
class Dpapi {
public:
    static QByteArray protect(const QByteArray &data, const QByteArray &entropy);
    static QByteArray unprotect(const QByteArray &sealed, const QByteArray &entropy);
    // The per-user key's file in the data folder.
    static QString keyPath();
};
