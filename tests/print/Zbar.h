#pragma once

#include <QByteArray>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// Reads a code image back with zbarimg (zbar-tools), an independent decoder.
inline std::optional<QByteArray> zbarDecode(const QImage &image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("code.png");
    if (!image.save(path, "PNG"))
        return std::nullopt;
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", path});
    if (!zbar.waitForFinished(60000) || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return out;
}

// Reads many images with one zbarimg run, one text per image in order;
// empty when any image gives no code. For texts without line feeds.
inline QList<QByteArray> zbarDecodeAll(const QList<QImage> &images)
{
    QTemporaryDir dir;
    QStringList args{"--raw", "-q"};
    for (qsizetype i = 0; i < images.size(); ++i) {
        args.append(dir.filePath(QString("code%1.png").arg(i)));
        if (!images[i].save(args.last(), "PNG"))
            return {};
    }
    QProcess zbar;
    zbar.start("zbarimg", args);
    if (!zbar.waitForFinished(120000) || zbar.exitCode() != 0)
        return {};
    QList<QByteArray> texts = zbar.readAllStandardOutput().split('\n');
    if (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts.size() == images.size() ? texts : QList<QByteArray>();
}

// The image of a "data:image/...;base64," URI.
inline QImage imageOfDataUri(const QString &uri, const QSize &scaledTo = QSize())
{
    const qsizetype comma = uri.indexOf(',');
    const QByteArray bytes = QByteArray::fromBase64(uri.mid(comma + 1).toLatin1());
    if (uri.startsWith("data:image/svg+xml")) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "SVG");
        if (scaledTo.isValid())
            reader.setScaledSize(scaledTo);
        return reader.read().convertToFormat(QImage::Format_RGB32);
    }
    return QImage::fromData(bytes, "PNG");
}

// A white margin around a barcode, which carries no quiet zone of its own.
inline QImage withMargin(const QImage &image, int margin)
{
    QImage framed(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_RGB32);
    framed.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            framed.setPixel(x + margin, y + margin, image.pixel(x, y));
    return framed;
}
