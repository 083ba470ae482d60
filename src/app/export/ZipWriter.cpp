/*
 * Appends the archive to out_ in ZIP order: a local header and deflate data per entry, then the
 * central directory. beginEntry notes the header's offset and writes zeros for checksum and sizes,
 * write compresses and keeps the running totals in the last Entry, and endEntry flushes the stream
 * and patches the header. finish repeats those totals in the directory. The entries share one zlib
 * stream, so one entry is open at a time.
 */
#include "export/ZipWriter.h"

#include "core/Errors.h"
#include "export/ZipError.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 centralHeaderSignature = 0x02014b50;
constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint16 versionNeeded = 20; // deflate
constexpr quint16 methodDeflate = 8;
// Entries carry a fixed time stamp (1 January 1980, 00:00) so the same sheet
// always gives the same bytes.
constexpr quint16 dosTime = 0;
// Packed as years since 1980 from bit 9, month from bit 5 and day from bit 0; the year part is 0
// here.
constexpr quint16 dosDate = (1 << 5) | 1;
// Signature 4 bytes, then version, flags, method, time and date at 2 each: 4 + 5 * 2 = 14.
constexpr qsizetype crcOffsetInLocalHeader = 14;
constexpr quint64 zipLimit = std::numeric_limits<quint32>::max();
// Sheets are very repetitive XML: the fast end of deflate gives nearly the
// size of the default level in half the time.
constexpr int compressionLevel = 3;

void put16(QByteArray &out, quint16 v)
{
    // ZIP numbers are little-endian: the signature 0x04034b50 comes out as the bytes 50 4b 03 04.
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xffff));
    put16(out, quint16(v >> 16));
}

void set32(QByteArray &out, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xff);
}

quint32 narrow(quint64 v)
{
    // The size and offset fields have 32 bits; a larger value throws instead of wrapping into a
    // wrong one.
    if (v > zipLimit)
        throw ZipError(QStringLiteral("archive larger than 4 GB"));
    return quint32(v);
}

}

ZipWriter::ZipWriter() : stream_(std::make_unique<z_stream_s>()) {}

ZipWriter::~ZipWriter()
{
    // An entry still open, for instance after an exception, means zlib's state is still allocated.
    if (inEntry_)
        deflateEnd(stream_.get());
}

void ZipWriter::beginEntry(const QByteArray &name)
{
    if (inEntry_)
        endEntry();
    Entry entry;
    entry.name = name;
    entry.crc = crc32(0, nullptr, 0);
    entry.headerOffset = quint64(out_.size());

    put32(out_, localHeaderSignature);
    put16(out_, versionNeeded);
    put16(out_, 0); // flags
    put16(out_, methodDeflate);
    put16(out_, dosTime);
    put16(out_, dosDate);
    put32(out_, 0); // crc, sizes: patched in endEntry
    put32(out_, 0);
    put32(out_, 0);
    put16(out_, quint16(name.size()));
    put16(out_, 0); // extra field length
    out_.append(name);
    entries_.append(entry);

    *stream_ = z_stream_s{};
    // Negative window bits: a raw deflate stream, as ZIP stores it.
    if (deflateInit2(stream_.get(), compressionLevel, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZipError(QStringLiteral("the compressor could not start"));
    // Set only after zlib has started, so the destructor does not end a stream that was never set
    // up.
    inEntry_ = true;
}

void ZipWriter::write(QByteArrayView data)
{
    if (!inEntry_)
        throw StateError(QStringLiteral("ZipWriter::write outside an entry"));
    Entry &entry = entries_.last();
    const auto *bytes = reinterpret_cast<const Bytef *>(data.data());
    qsizetype left = data.size();
    while (left > 0) {
        // avail_in is a 32-bit count, so larger data goes in pieces of at most 1 GiB.
        const uInt piece = uInt(std::min<qsizetype>(left, 1 << 30));
        entry.crc = crc32(entry.crc, bytes, piece);
        stream_->next_in = const_cast<Bytef *>(bytes);
        stream_->avail_in = piece;
        deflateInto(Z_NO_FLUSH);
        entry.size += piece;
        bytes += piece;
        left -= piece;
    }
}

void ZipWriter::deflateInto(int flush)
{
    std::array<Bytef, 1 << 16> chunk;
    int result = Z_OK;
    do {
        stream_->next_out = chunk.data();
        stream_->avail_out = uInt(chunk.size());
        result = deflate(stream_.get(), flush);
        // Z_BUF_ERROR is let through: it just says there was nothing left to do, as when the
        // previous round filled the chunk exactly.
        if (result == Z_STREAM_ERROR)
            throw ZipError(QStringLiteral("the compressor failed"));
        const qsizetype produced = qsizetype(chunk.size() - stream_->avail_out);
        out_.append(reinterpret_cast<const char *>(chunk.data()), produced);
        entries_.last().compressedSize += quint64(produced);
    } while (stream_->avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

void ZipWriter::endEntry()
{
    if (!inEntry_)
        throw StateError(QStringLiteral("ZipWriter::endEntry outside an entry"));
    // Needed even if nothing was written, since an empty entry still has a short deflate stream.
    deflateInto(Z_FINISH);
    deflateEnd(stream_.get());
    inEntry_ = false;
    patchLocalHeader(entries_.last());
}

void ZipWriter::patchLocalHeader(const Entry &entry)
{
    // The three fields lie side by side: checksum at 14, compressed size at 18, full size at 22.
    const qsizetype at = qsizetype(entry.headerOffset) + crcOffsetInLocalHeader;
    set32(out_, at, entry.crc);
    set32(out_, at + 4, narrow(entry.compressedSize));
    set32(out_, at + 8, narrow(entry.size));
}

QByteArray ZipWriter::finish()
{
    if (inEntry_)
        endEntry();
    // Taken before the directory is appended; its size is what out_ grows by from here.
    const quint64 directoryOffset = quint64(out_.size());
    for (const Entry &entry : entries_) {
        put32(out_, centralHeaderSignature);
        put16(out_, versionNeeded); // made by: MS-DOS attributes, version 2.0
        put16(out_, versionNeeded);
        put16(out_, 0);
        put16(out_, methodDeflate);
        put16(out_, dosTime);
        put16(out_, dosDate);
        put32(out_, entry.crc);
        put32(out_, narrow(entry.compressedSize));
        put32(out_, narrow(entry.size));
        put16(out_, quint16(entry.name.size()));
        put16(out_, 0); // extra field
        put16(out_, 0); // comment
        put16(out_, 0); // disk number
        put16(out_, 0); // internal attributes
        put32(out_, 0); // external attributes
        put32(out_, narrow(entry.headerOffset));
        out_.append(entry.name);
    }
    const quint64 directorySize = quint64(out_.size()) - directoryOffset;
    put32(out_, endOfDirectorySignature);
    put16(out_, 0);
    put16(out_, 0);
    // The count appears twice: entries on this disk and entries in total.
    put16(out_, quint16(entries_.size()));
    put16(out_, quint16(entries_.size()));
    put32(out_, narrow(directorySize));
    put32(out_, narrow(directoryOffset));
    put16(out_, 0); // comment length
    // Leaves the writer empty, so a following beginEntry starts a new archive at offset 0.
    entries_.clear();
    return std::exchange(out_, QByteArray());
}
