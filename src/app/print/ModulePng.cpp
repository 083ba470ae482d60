/*
 * Draws a square module matrix as a greyscale PNG and wraps PNG bytes as a data URI. A QR code is
 * first copied into a matrix with a light border, which encode() then enlarges to pixels.
 */
#include "print/ModulePng.h"

#include <QBuffer>
#include <QImage>
#include <QString>

#include <qrcodegen.hpp>

ModuleMatrix ModulePng::withQuietZone(const qrcodegen::QrCode &code)
{
    const int n = code.getSize();
    // The matrix starts out light, so copying the code into its middle leaves the border
    // untouched. A code of 21 modules becomes 29 x 29, or 174 pixels a side.
    ModuleMatrix modules(n + 2 * quietModules, QList<bool>(n + 2 * quietModules, false));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            modules[y + quietModules][x + quietModules] = code.getModule(x, y);
    return modules;
}

QByteArray ModulePng::encode(const ModuleMatrix &modules)
{
    const int size = int(modules.size()) * pixelsPerModule;
    QImage image(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y) {
        uchar *line = image.scanLine(y);
        // Integer division maps six pixels to one module. The width is taken from the row count,
        // so a row shorter than that would be read past its end.
        const QList<bool> &row = modules[y / pixelsPerModule];
        for (int x = 0; x < size; ++x)
            line[x] = row[x / pixelsPerModule] ? 0 : 255;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed encode returns an empty array, not a partial PNG.
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

QString ModulePng::dataUri(const QByteArray &png)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}
