/*
 * Checks the five-field invoice record behind a QR code and the PNG image made from it. The record
 * is a run of tag, length and UTF-8 value entries, carried as base64; the tests compare it with
 * bytes built or written out by hand, or take it apart again. The image goes the full way round:
 * from data URI to QImage, through the zbarimg tool and back to the same base64 text. A missing
 * VAT number and values too long for a one-byte length are covered as well.
 */
#include "print/ZatcaQr.h"

#include "core/AppPaths.h"
#include "core/Crash.h"
#include "support/Artifacts.h"
#include "support/TempDataDir.h"

#include "support/QtPrinters.h"
#include "Zbar.h"

#include <gtest/gtest.h>

namespace {

// The brackets matter: adding the two chars first would give an int instead of bytes. The length
// takes one byte, so a value may have at most 255.
QByteArray record(int tag, const QByteArray &value) { return char(tag) + (char(value.size()) + value); }

QByteArray tlvOf(const QString &base64) { return QByteArray::fromBase64(base64.toLatin1()); }

// The values of a TLV record, in order; empty when the bytes do not parse.
QList<QByteArray> valuesOf(const QByteArray &tlv)
{
    QList<QByteArray> values;
    qsizetype at = 0;
    while (at + 2 <= tlv.size()) {
        // Read as unsigned, or a length above 127 would turn negative.
        const int length = uchar(tlv[at + 1]);
        // Tags must count up from 1 without a gap, and each value must end inside the record.
        if (uchar(tlv[at]) != values.size() + 1 || at + 2 + length > tlv.size())
            return {};
        values.append(tlv.mid(at + 2, length));
        at += 2 + length;
    }
    // One odd byte left at the end makes the whole record invalid.
    return at == tlv.size() ? values : QList<QByteArray>();
}

}

TEST(ZatcaQr, RecordBytes)
{
    const QByteArray shop = record(1, "Shop") + record(2, "310122393500003") + record(3, "2024-01-01T10:00:00Z")
        + record(4, "1150.00") + record(5, "150.00");
    // The grouping comma is dropped: 1,150.00 is stored as 1150.00.
    EXPECT_EQ(tlvOf(ZatcaQr::phase1Base64("Shop", "310122393500003", "2024-01-01T10:00:00Z", "1,150.00", "150.00")),
              shop);

    // Written out by hand: tag, length, UTF-8 bytes, for an Arabic seller name of 27 bytes.
    const QString arabic = QString::fromUtf8("شركة التوريدات");
    const QString base64 = ZatcaQr::phase1Base64(arabic, "300000000000003", "2024-03-05T14:30:00Z", "1,115.00", "145.50");
    EXPECT_EQ(tlvOf(base64), QByteArray::fromHex("011bd8b4d8b1d983d8a920d8a7d984d8aad988d8b1d98ad8afd8a7d8aa02"
                                                 "0f3330303030303030303030303030330314323032342d30332d30355431"
                                                 "343a33303a30305a0407313131352e303005063134352e3530"));
    EXPECT_EQ(base64, "ARvYtNix2YPYqSDYp9mE2KrZiNix2YrYr9in2KoCDzMwMDAwMDAwMDAwMDAwMwMUMjAyNC0wMy0wNVQxNDozMDowMFoEBzExMTUu"
                      "MDAFBjE0NS41MA==");
}

TEST(ZatcaQr, ImageReadsBackToThePayload)
{
    const QString seller = QString::fromUtf8("مؤسسة النور للتجارة");
    const QString payload = ZatcaQr::phase1Base64(seller, "310122393500003", "2024-03-05T09:05:00Z", "23.00", "3.00");
    const QString uri = ZatcaQr::buildPng(seller, "310122393500003", "2024-03-05T09:05:00Z", "23.00", "3.00");
    ASSERT_TRUE(uri.startsWith("data:image/png;base64,"));
    const QImage image = imageOfDataUri(uri);
    // Modules are 6 pixels wide and the two borders take 48 together. The smallest QR symbol, with
    // 21 modules, would be 21 * 6 + 48 = 174 pixels wide.
    EXPECT_EQ((image.width() - 48) % 6, 0);
    EXPECT_EQ(image.width(), image.height());
    // The border is 24 white pixels; the top-left finder starts right after it.
    EXPECT_EQ(qGray(image.pixel(23, 23)), 255);
    EXPECT_EQ(qGray(image.pixel(24, 24)), 0);
    const auto read = zbarDecode(image);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(QString::fromLatin1(*read), payload);
    // value(0) gives an empty array for a record that does not parse, so the comparison fails
    // without reading past the list.
    EXPECT_EQ(valuesOf(tlvOf(payload)).value(0), seller.toUtf8());

    test_support::saveArtifact("zatca-qr.png", QByteArray::fromBase64(uri.mid(uri.indexOf(',') + 1).toLatin1()));
    test_support::saveArtifact("zatca-qr.txt", payload.toLatin1() + "\n");
}

TEST(ZatcaQr, NoImageWithoutVatNumber)
{
    for (const QString &vat : {QString(), QString("   ")})
        EXPECT_EQ(ZatcaQr::buildPng("Shop", vat, "2024-01-01T10:00:00Z", "1.00", "0.00"), QString());
    EXPECT_EQ(ZatcaQr::pngDataUri(""), QString());
}

// A length byte that wrapped past 255 would make every reader reject the code.
TEST(ZatcaQr, LongValuesAreCutOnACharacterBoundaryAndLogged)
{
    test_support::TempDataDir data;
    AppPaths::dataSync();
    const QString seller = QString(150, QChar(0x0646));  // 300 UTF-8 bytes
    const QString payload = ZatcaQr::phase1Base64(seller, "310122393500003", "2024-01-01T10:00:00Z", "10.00", "1.30");
    const QList<QByteArray> values = valuesOf(tlvOf(payload));
    ASSERT_EQ(values.size(), 5);
    // Each letter takes two bytes: 127 of them fill 254, and the next would end at byte 256.
    // Uncut, the length 300 would be stored as 300 - 256 = 44.
    EXPECT_EQ(values[0], QString(127, QChar(0x0646)).toUtf8());
    EXPECT_EQ(values[1], "310122393500003");
    EXPECT_TRUE(Crash::tail(20).join('\n').contains("cut to 255"));

    const QString mixed = QString(254, 'a') + QChar(0x0646);  // the letter would end past byte 255
    EXPECT_EQ(valuesOf(tlvOf(ZatcaQr::phase1Base64(mixed, "3", "t", "1", "1"))).value(0), QByteArray(254, 'a'));

    // The image must carry the same cut record, or it would read back as something else than the
    // payload.
    const QString uri = ZatcaQr::buildPng(seller, "310122393500003", "2024-01-01T10:00:00Z", "10.00", "1.30");
    const auto read = zbarDecode(imageOfDataUri(uri));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(QString::fromLatin1(*read), payload);
}
