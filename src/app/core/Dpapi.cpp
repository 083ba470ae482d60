/*
 * Seals and opens bytes with a SodiumProtector built anew for each call on the same key file, so
 * both directions must agree on keyPath() and entropy.
 */
#include "core/Dpapi.h"

#include "core/AppPaths.h"
#include "core/SodiumProtector.h"

QString Dpapi::keyPath() { return AppPaths::dataSync() + "/sec-od-key.bin"; }

QByteArray Dpapi::protect(const QByteArray &data, const QByteArray &entropy)
{
    return SodiumProtector(keyPath()).protect(data, entropy);
}

QByteArray Dpapi::unprotect(const QByteArray &sealed, const QByteArray &entropy)
{
    return SodiumProtector(keyPath()).unprotect(sealed, entropy);
}
