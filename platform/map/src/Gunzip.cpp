/*
 * Inflates gzip data with zlib under an output cap. Inflater binds a zlib stream in gzip mode to a
 * scope, so the stream is ended when the scope exits. gunzip feeds it the input and grows the
 * output buffer by doubling, never past one byte over the cap. It loops until the last
 * concatenated member ends, an error occurs, or the cap is exceeded.
 */
#include "Gunzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace map::detail {

namespace {

// Owns a zlib stream set up for gzip members.
class Inflater {
public:
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer and use the largest window.
    Inflater() { m_ready = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ready() const { return m_ready; }
    z_stream& stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

constexpr qint64 kFirstChunk = 64 * 1024;

} // namespace

bool isGzip(QByteArrayView bytes)
{
    return bytes.size() >= 2 && quint8(bytes[0]) == 0x1f && quint8(bytes[1]) == 0x8b;
}

GunzipOutcome gunzip(QByteArrayView input, qint64 maxBytes, QByteArray& out)
{
    out.clear();
    Inflater inflater;
    if (!inflater.ready())
        return GunzipOutcome::Malformed;
    z_stream& stream = inflater.stream();
    const auto* next = reinterpret_cast<const Bytef*>(input.data());
    qint64 left = input.size();
    // One byte beyond the cap tells an output of exactly maxBytes from a larger one.
    const qint64 limit = maxBytes + 1;
    qint64 produced = 0;
    // The first guess is four times the input, at least 64 KiB and at most limit; a 10 KiB input
    // starts at 64 KiB, and 1 MiB starts at 4 MiB.
    out.resize(std::min(limit, std::max(kFirstChunk, 4 * left)));
    for (;;) {
        if (produced == out.size())
            out.resize(std::min(limit, 2 * out.size()));
        stream.next_in = const_cast<Bytef*>(next);
        // zlib counts in uInt, so inputs or buffers past UINT_MAX are offered in slices over
        // several turns.
        stream.avail_in = uInt(std::min<qint64>(left, UINT_MAX));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = uInt(std::min<qint64>(out.size() - produced, UINT_MAX));
        const uInt offeredIn = stream.avail_in;
        const uInt offeredOut = stream.avail_out;
        const int status = inflate(&stream, Z_NO_FLUSH);
        next += offeredIn - stream.avail_in;
        left -= offeredIn - stream.avail_in;
        produced += offeredOut - stream.avail_out;
        // The buffer never exceeds maxBytes + 1, so crossing maxBytes means the cap was hit.
        if (produced > maxBytes)
            return GunzipOutcome::TooLarge;
        if (status == Z_STREAM_END) {
            if (left == 0)
                break;
            // Bytes after a member must start another gzip member; inflateReset keeps the stream's
            // settings for it.
            if (!isGzip(QByteArrayView(reinterpret_cast<const char*>(next), left)) || inflateReset(&stream) != Z_OK)
                return GunzipOutcome::Malformed;
            continue;
        }
        // Z_BUF_ERROR with input left means the output was full; without input, the stream ended early.
        const bool outputFull = stream.avail_out == 0;
        if (status != Z_OK && !(status == Z_BUF_ERROR && outputFull))
            return GunzipOutcome::Malformed;
        // Room was left in the output yet no input remains, so the stream was cut short.
        if (!outputFull && left == 0)
            return GunzipOutcome::Malformed;
    }
    out.resize(produced);
    return GunzipOutcome::Inflated;
}

} // namespace map::detail
