#pragma once

#include <QByteArray>

// Seals small secrets so that only the current user on this device can open
// them again. The entropy is bound to the sealed bytes: opening needs the same.
class Protector {
public:
    virtual ~Protector() = default;
    // Raises StateError when the bytes cannot be sealed.
    virtual QByteArray protect(const QByteArray &data, const QByteArray &entropy) = 0;
    // Raises StateError for bytes sealed by another user or key, damaged
    // bytes or the wrong entropy.
    virtual QByteArray unprotect(const QByteArray &sealed, const QByteArray &entropy) = 0;
};
