/*
 * Seals bytes with XChaCha20-Poly1305 into one array: a fresh nonce, then the ciphertext with its
 * tag. protect() makes the key file when it finds no usable key, whereas unprotect() only reads
 * it, since a new key could open nothing sealed before. Both start the library first and hold the
 * key in a wrapper that wipes it on return or throw.
 */
#include "core/SodiumProtector.h"

#include "core/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <sodium.h>

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr qsizetype keySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

void requireSodium()
{
    // A repeated call returns 1, which is not an error, so both operations can ask again.
    if (sodium_init() < 0)
        throw StateError("protect failed: the crypto library did not start");
}

// Wipes the key from memory once the call is done with it.
struct KeyBytes {
    QByteArray bytes;
    // data() would detach a shared array and wipe only the copy, so the key must be held here
    // alone.
    ~KeyBytes()
    {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(bytes.constData()); }
};

const unsigned char *u8(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

}

SodiumProtector::SodiumProtector(QString keyPath) : keyPath_(std::move(keyPath)) {}

// Empty when the file is missing or is not a key.
QByteArray SodiumProtector::readKey() const
{
    QFile file(keyPath_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One byte more than a key is asked for, so that a longer file shows: with 32-byte keys, 33
    // bytes come back and are refused.
    QByteArray key = file.read(keySize + 1);
    if (key.size() == keySize)
        return key;
    sodium_memzero(key.data(), size_t(key.size()));
    return {};
}

QByteArray SodiumProtector::makeKey() const
{
    QByteArray key(keySize, '\0');
    crypto_aead_xchacha20poly1305_ietf_keygen(reinterpret_cast<unsigned char *>(key.data()));
    // The key is on disk before protect() uses it, so a failed write ends in an exception and not
    // in sealed bytes that nothing can open.
    QSaveFile file(keyPath_);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(key) != keySize
        || !file.commit()) {
        sodium_memzero(key.data(), size_t(key.size()));
        throw StateError("protect failed: cannot write the key file: " + file.errorString());
    }
    return key;
}

QByteArray SodiumProtector::protect(const QByteArray &data, const QByteArray &entropy)
{
    requireSodium();
    KeyBytes key{readKey()};
    // A key file that is missing or damaged opens nothing any more; a new key
    // lets the next save succeed.
    if (key.bytes.isEmpty())
        key.bytes = makeKey();
    // With a 24-byte nonce and a 16-byte tag, 10 bytes of data give 50 sealed bytes.
    QByteArray sealed(nonceSize + data.size() + tagSize, '\0');
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(out, nonceSize);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + nonceSize, &written, u8(data), size_t(data.size()),
                                               u8(entropy), size_t(entropy.size()), nullptr, out,
                                               key.data());
    sealed.resize(nonceSize + qsizetype(written));
    return sealed;
}

QByteArray SodiumProtector::unprotect(const QByteArray &sealed, const QByteArray &entropy)
{
    requireSodium();
    const KeyBytes key{readKey()};
    if (key.bytes.isEmpty())
        throw StateError("unprotect failed: no key");
    // Checked before the subtraction below, which would go negative; exactly nonce plus tag is
    // accepted and stands for empty data.
    if (sealed.size() < nonceSize + tagSize)
        throw StateError("unprotect failed: too short");
    QByteArray data(sealed.size() - nonceSize - tagSize, '\0');
    unsigned long long length = 0;
    const unsigned char *in = u8(sealed);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(data.data()), &length,
                                                   nullptr, in + nonceSize, size_t(sealed.size() - nonceSize),
                                                   u8(entropy), size_t(entropy.size()), in, key.data())
        != 0)
        throw StateError("unprotect failed: wrong key, entropy or damaged data");
    data.resize(qsizetype(length));
    return data;
}
