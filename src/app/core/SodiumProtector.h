#pragma once

#include "core/Protector.h"

#include <QString>

// The protector of this platform: authenticated encryption under a random key
// of the user's own, kept in an owner-only file made on first use. The
// entropy is bound as associated data; it is never the key.
class SodiumProtector : public Protector {
public:
    explicit SodiumProtector(QString keyPath);
    QByteArray protect(const QByteArray &data, const QByteArray &entropy) override;
    QByteArray unprotect(const QByteArray &sealed, const QByteArray &entropy) override;

private:
    QByteArray readKey() const;
    QByteArray makeKey() const;

    QString keyPath_;
};
