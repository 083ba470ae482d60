#pragma once

#include <QByteArray>
#include <QString>

// The ZATCA (Saudi e-invoicing) QR code of an invoice in its phase-1 form:
// five TLV records in Base64.
class ZatcaQr {
public:
    // A record's length is one byte, so no value may pass this many UTF-8 bytes.
    static constexpr int maxValueBytes = 255;

    static QString phase1Base64(const QString &sellerName, const QString &vatNumber, const QString &timestamp,
                                const QString &total, const QString &vatTotal);
    // The PNG data URI of the QR code of the record; empty when the VAT number
    // is blank or anything fails.
    static QString buildPng(const QString &sellerName, const QString &vatNumber, const QString &timestamp,
                            const QString &total, const QString &vatTotal);
    // The PNG data URI of the QR code of the text as the encoder reads and
    // masks it; empty for an empty text.
    static QString pngDataUri(const QString &text);

private:
    static QByteArray _record(int tag, const QString &value);
};
