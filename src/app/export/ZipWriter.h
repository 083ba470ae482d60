#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>

struct z_stream_s;

// Builds a ZIP archive in memory whose entries are raw-deflate streams.
// Entry data is compressed as it is written, so a large entry never has to
// exist uncompressed in one piece.
class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void beginEntry(const QByteArray &name);
    void write(QByteArrayView data);
    void endEntry();
    // Writes the central directory and hands back the archive.
    QByteArray finish();

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 headerOffset = 0;
    };

    void deflateInto(int flush);
    void patchLocalHeader(const Entry &entry);

    QByteArray out_;
    QList<Entry> entries_;
    std::unique_ptr<z_stream_s> stream_;
    bool inEntry_ = false;
};
