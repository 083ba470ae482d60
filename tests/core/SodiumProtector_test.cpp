/*
 * Seals and opens byte arrays under a key kept in a file, and checks that altered data, other
 * entropy or another key ends in StateError. The fixture gives each test a temporary folder
 * without a key file; the first protect() makes the key and later calls reuse it. Order matters in
 * the tests: unprotect() makes no key, so a seal has to come before anything can open.
 */
#include "core/Errors.h"
#include "core/SodiumProtector.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray entropy = "RidizuzedMerchants:qm-seal";

class SodiumProtectorTest : public ::testing::Test {
protected:
    // Comes before keyPath and protector because members are initialised in declaration order and
    // both are built from this path.
    QTemporaryDir dir;
    QString keyPath = dir.path() + "/user.key";
    SodiumProtector protector{keyPath};
};

}

TEST_F(SodiumProtectorTest, RoundTripsAnyBytesAndHidesThem)
{
    // The third case passes its length of 4, since without it the array would end at the leading
    // zero byte and be empty.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("{\"Password\":\"s3cret-pass\"}"),
        QByteArray("\0\x01\xff\0", 4),
        QByteArray(200000, 'p'),
    };
    for (const QByteArray &data : cases) {
        const QByteArray sealed = protector.protect(data, entropy);
        EXPECT_EQ(protector.unprotect(sealed, entropy), data);
        // Shorter data is not searched for: a few bytes can turn up in the sealed text by chance,
        // and an empty array is found in every array.
        if (data.size() >= 8) {
            EXPECT_FALSE(sealed.contains(data.left(8)));
        }
        EXPECT_NE(protector.protect(data, entropy), sealed) << "each seal takes a fresh nonce";
    }
}

TEST_F(SodiumProtectorTest, KeyIsMadeOnceOwnerOnlyAndIsNotTheEntropy)
{
    EXPECT_FALSE(QFileInfo::exists(keyPath));
    const QByteArray sealed = protector.protect("data", entropy);
    QFile key(keyPath);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray keyBytes = key.readAll();
    EXPECT_EQ(keyBytes.size(), 32);
    EXPECT_FALSE(keyBytes.contains(entropy.left(8)));
    // Qt also reports the bits of the current user, which repeat the owner's here, so they are
    // masked out before the comparison.
    EXPECT_EQ(QFileInfo(keyPath).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    protector.protect("more", entropy);
    key.seek(0);
    EXPECT_EQ(key.readAll(), keyBytes) << "the key is kept";
    // A second protector on the same path opens the first blob, so the key comes from the file and
    // not from the object.
    EXPECT_EQ(SodiumProtector(keyPath).unprotect(sealed, entropy), "data");
}

TEST_F(SodiumProtectorTest, WrongEntropyDamageAndAnotherKeyAllFail)
{
    const QByteArray sealed = protector.protect("the saved sign-in", entropy);
    // The flip with 0x01 always changes the byte, so each damaged copy differs from the sealed
    // blob in exactly one bit.
    const auto damaged = [&sealed](qsizetype at) {
        QByteArray copy = sealed;
        copy[at] = char(copy[at] ^ 0x01);
        return copy;
    };
    const struct {
        const char *what;
        QByteArray sealed;
        QByteArray entropy;
    } cases[] = {
        {"wrong entropy", sealed, "RidizuzedMerchants:qm-seaL"},
        {"no entropy", sealed, QByteArray()},
        {"nonce changed", damaged(0), entropy},
        {"body changed", damaged(30), entropy},
        {"tag changed", damaged(sealed.size() - 1), entropy},
        {"cut short", sealed.left(sealed.size() - 1), entropy},
        {"shorter than a header", sealed.left(10), entropy},
        {"empty", QByteArray(), entropy},
    };
    for (const auto &c : cases)
        EXPECT_THROW(protector.unprotect(c.sealed, c.entropy), StateError) << c.what;

    QTemporaryDir other;
    SodiumProtector otherUser(other.path() + "/user.key");
    // This seal makes the other key file. Without it the next line would fail for want of a key
    // and not because the key differs.
    otherUser.protect("x", entropy);
    EXPECT_THROW(otherUser.unprotect(sealed, entropy), StateError) << "another key";
}

TEST_F(SodiumProtectorTest, WithoutAUsableKeyNothingOpensButTheNextSealWorks)
{
    EXPECT_THROW(protector.unprotect(QByteArray(64, 'x'), entropy), StateError);
    EXPECT_FALSE(QFileInfo::exists(keyPath)) << "opening makes no key";

    const QByteArray sealed = protector.protect("old", entropy);
    QFile key(keyPath);
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Five bytes in place of 32 make a key file that exists but cannot be used. Opening refuses
    // it, while the next protect() writes a new 32-byte key; blobs sealed under the former key
    // stay closed.
    key.write("short");
    key.close();
    EXPECT_THROW(protector.unprotect(sealed, entropy), StateError);
    const QByteArray fresh = protector.protect("new", entropy);
    EXPECT_EQ(QFileInfo(keyPath).size(), 32);
    EXPECT_EQ(protector.unprotect(fresh, entropy), "new");
}
