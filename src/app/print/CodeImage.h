#pragma once

#include "print/ModulePng.h"

#include <QList>
#include <QString>
#include <vector>

namespace qrcodegen {
class QrSegment;
}

// The code images that report designs place as "qr" and "barcode" elements,
// as data URIs: QR codes with a mask choice of our own, Code 128 as SVG.
// Every one fails quietly with an empty text.
class CodeImage {
public:
    // "qr" and "barcode" (any case) give their image; a format holding
    // "notext" (any case) hides a barcode's caption.
    static QString forElement(const QString &type, const QString &value, const QString &format);

    static QString qrDataUri(const QString &text);
    // The modules of the best-scoring mask, with a quiet zone of 4 modules;
    // empty for an empty text or one too long for any version.
    static ModuleMatrix qrModules(const QString &text);
    // Penalty of a mask's matrix (no quiet zone); the lowest wins.
    static int _score(const ModuleMatrix &modules);

    static QString code128DataUri(const QString &text, bool showText);
    static QString code128Svg(const QString &text, bool showText);
    // Start, data, check and stop values; empty when the text cannot be coded.
    static QList<int> code128Values(const QString &text);

private:
    static std::vector<qrcodegen::QrSegment> _payload(const QString &text);
};
