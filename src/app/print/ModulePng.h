#pragma once

#include <QByteArray>
#include <QList>

namespace qrcodegen {
class QrCode;
}

using ModuleMatrix = QList<QList<bool>>;

// PNG bytes of a square module matrix: one grey channel, 6 × 6 px per module,
// 0 for a dark module and 255 for a light one.
class ModulePng {
public:
    static constexpr int pixelsPerModule = 6;

    static constexpr int quietModules = 4;

    // The code's modules inside a light quiet zone of 4 modules on every side.
    static ModuleMatrix withQuietZone(const qrcodegen::QrCode &code);
    static QByteArray encode(const ModuleMatrix &modules);
    // "data:image/png;base64," and the Base64 of the bytes.
    static QString dataUri(const QByteArray &png);
};
