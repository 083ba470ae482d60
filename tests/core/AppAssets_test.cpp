/*
 * Checks how assets are read: uncompressed resources without a copy, compressed ones unpacked, and
 * files from a replacement folder when one is set.
 */
#include "core/AppAssets.h"

#include <QDir>
#include <QFile>
#include <QResource>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AppAssets, AStoredFileIsHandedOutWhereItLiesAPackedOneUnpackedAndAFolderOfCopiesRead)
{
    const QString font = QStringLiteral("kit/fonts/symbols/QelSymbols.ttf");
    const QResource stored(QStringLiteral(":/") + font);
    // A precondition of the address check below: compressed data could not be handed out where it
    // lies.
    ASSERT_EQ(stored.compressionAlgorithm(), QResource::NoCompression);
    const std::optional<QByteArray> lying = AppAssets::read(font);
    ASSERT_TRUE(lying);
    // Equal addresses show that the bytes point straight into the resource and were not copied.
    EXPECT_EQ(static_cast<const void *>(lying->constData()), static_cast<const void *>(stored.data()));
    EXPECT_EQ(lying->size(), stored.size());

    const QString packed = QStringLiteral("assets/fonts/barcode/3of9barcode.ttf");
    const QResource packedStored(QStringLiteral(":/") + packed);
    // Makes sure this asset really takes the unpacking path; stored uncompressed, it would repeat
    // the first case.
    ASSERT_NE(packedStored.compressionAlgorithm(), QResource::NoCompression);
    const std::optional<QByteArray> unpacked = AppAssets::read(packed);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->size(), packedStored.uncompressedSize());
    EXPECT_EQ(*unpacked, packedStored.uncompressedData());

    QTemporaryDir copies;
    ASSERT_TRUE(QDir(copies.path()).mkpath(QStringLiteral("kit/fonts/symbols")));
    QFile copy(QDir(copies.path()).filePath(font));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("glyphs");
    copy.close();
    AppAssets::setRootForTest(copies.path());
    EXPECT_EQ(AppAssets::read(font), QByteArray("glyphs"));
    EXPECT_EQ(AppAssets::read(packed), std::nullopt) << "none is looked for in the resources then";
    // The replacement folder is deleted at the end of this test, so later reads must not look
    // there.
    AppAssets::resetForTest();
}
