/*
 * Packs five invoice values into tag-length-value records, encodes them as Base64 and draws that
 * text as a QR code. buildPng() runs the whole chain from phase1Base64() to pngDataUri(), and
 * turns failures into an empty string, so the caller gets either an image or nothing.
 */
#include "print/ZatcaQr.h"

#include "core/Crash.h"
#include "core/Errors.h"
#include "print/ModulePng.h"

#include <qrcodegen.hpp>

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

namespace {

// The longest UTF-8 prefix of at most `limit` bytes that does not split a character.
QByteArray cutAtCharacter(const QByteArray &utf8, int limit)
{
    // The input must be longer than the limit, since the byte at the limit is read. If a two-byte
    // character fills positions 254 and 255, byte 255 is a continuation byte and the cut moves
    // back to 254.
    int end = limit;
    while (end > 0 && (uchar(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

}

QByteArray ZatcaQr::_record(int tag, const QString &value)
{
    QByteArray bytes = value.toUtf8();
    if (bytes.size() > maxValueBytes) {
        // A wrapped length byte would make a QR that no reader accepts; a cut
        // seller name still identifies the seller.
        Crash::log(std::make_exception_ptr(ArgumentError(
                       QStringLiteral("ZATCA QR field %1 has %2 bytes; cut to %3").arg(tag).arg(bytes.size()).arg(maxValueBytes))),
                   QStringLiteral("ZatcaQr"));
        bytes = cutAtCharacter(bytes, maxValueBytes);
    }
    // The length counts UTF-8 bytes, not characters: tag 1 with "Ali" gives 01 03 41 6C 69. The
    // brackets matter, because adding the two chars first would sum them as integers.
    return char(tag) + (char(bytes.size()) + bytes);
}

QString ZatcaQr::phase1Base64(const QString &sellerName, const QString &vatNumber, const QString &timestamp,
                              const QString &total, const QString &vatTotal)
{
    // remove() edits in place, hence the copies. Grouping commas go, so "1,150.00" is stored as
    // "1150.00".
    QString plainTotal = total;
    QString plainVat = vatTotal;
    const QByteArray tlv = _record(1, sellerName) + _record(2, vatNumber) + _record(3, timestamp)
        + _record(4, plainTotal.remove(',')) + _record(5, plainVat.remove(','));
    return QString::fromLatin1(tlv.toBase64());
}

QString ZatcaQr::buildPng(const QString &sellerName, const QString &vatNumber, const QString &timestamp,
                          const QString &total, const QString &vatTotal)
{
    if (vatNumber.trimmed().isEmpty())
        return {};
    try {
        return pngDataUri(phase1Base64(sellerName, vatNumber, timestamp, total, vatTotal));
    } catch (...) {
        return {};
    }
}

QString ZatcaQr::pngDataUri(const QString &text)
{
    if (text.isEmpty())
        return {};
    try {
        const QByteArray utf8 = text.toUtf8();
        // makeSegments() picks the encoding mode from the text, and the smallest version that fits
        // is used. The -1 lets the library choose the mask, and false keeps the correction level
        // at MEDIUM even where a higher one would fit.
        const QrCode code = QrCode::encodeSegments(QrSegment::makeSegments(utf8.constData()), QrCode::Ecc::MEDIUM,
                                                   QrCode::MIN_VERSION, QrCode::MAX_VERSION, -1, false);
        const QByteArray png = ModulePng::encode(ModulePng::withQuietZone(code));
        return png.isEmpty() ? QString() : ModulePng::dataUri(png);
    } catch (const qrcodegen::data_too_long &) {
        return {};
    }
}
