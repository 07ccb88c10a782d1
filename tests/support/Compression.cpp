#include "Compression.h"

#include <zlib.h>

namespace testsupport {

namespace {

int windowBits(Compression form)
{
    switch (form) {
    case Compression::Gzip:
        return 16 + MAX_WBITS;
    case Compression::Zlib:
        return MAX_WBITS;
    case Compression::RawDeflate:
        break;
    }
    return -MAX_WBITS;
}

// Runs `input` through `stream` with `flush` and returns what comes out.
QByteArray deflateAll(z_stream& stream, const QByteArray& input, int flush)
{
    QByteArray output(qsizetype(deflateBound(&stream, uLong(input.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = uInt(output.size());
    deflate(&stream, flush);
    output.resize(output.size() - qsizetype(stream.avail_out));
    return output;
}

void appendLittleEndian(QByteArray& out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

} // namespace

QByteArray compressed(const QByteArray& data, Compression form)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits(form), 8, Z_DEFAULT_STRATEGY);
    const QByteArray output = deflateAll(stream, data, Z_FINISH);
    deflateEnd(&stream);
    return output;
}

QByteArray gzipOfZeros(qint64 size)
{
    // One block of zeros, compressed once after a full flush, can be repeated as often as
    // needed: each copy starts from the same empty state.
    constexpr qint64 kBlock = 1 << 20;
    const QByteArray zeros(kBlock, '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const QByteArray block = deflateAll(stream, zeros, Z_FULL_FLUSH);
    const QByteArray end = deflateAll(stream, {}, Z_FINISH);
    deflateEnd(&stream);

    const uLong blockCrc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()), uInt(kBlock));
    uLong crc = crc32(0, nullptr, 0);
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10); // gzip header: deflate, no name, Unix
    out.reserve(out.size() + block.size() * (size / kBlock + 1) + end.size() + 8);
    qint64 left = size;
    for (; left >= kBlock; left -= kBlock) {
        out += block;
        crc = crc32_combine(crc, blockCrc, kBlock);
    }
    if (left > 0) {
        // The last part is shorter: its own compressed form.
        z_stream tail{};
        deflateInit2(&tail, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        out += deflateAll(tail, zeros.left(left), Z_FULL_FLUSH);
        deflateEnd(&tail);
        crc = crc32_combine(crc, crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()), uInt(left)),
                            left);
    }
    out += end;
    appendLittleEndian(out, quint32(crc));
    appendLittleEndian(out, quint32(quint64(size) & 0xffffffffu));
    return out;
}

} // namespace testsupport
