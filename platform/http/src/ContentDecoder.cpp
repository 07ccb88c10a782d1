#include "ContentDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace http::detail {

namespace {

// Windows for inflateInit2: a gzip member, a zlib stream, raw deflate data.
constexpr int kGzipWindow = 16 + MAX_WBITS;
constexpr int kZlibWindow = MAX_WBITS;
constexpr int kRawWindow = -MAX_WBITS;

constexpr qsizetype kOutputStep = 64 * 1024;

// A zlib stream starts with a method byte (deflate, window up to 32 KB) and a check byte.
bool startsZlibStream(QByteArrayView input)
{
    const auto first = static_cast<unsigned char>(input[0]);
    const auto second = static_cast<unsigned char>(input[1]);
    return (first & 0x0f) == Z_DEFLATED && (first >> 4) <= 7 && (first * 256 + second) % 31 == 0;
}

} // namespace

struct ContentDecoder::Stream {
    z_stream z{};
    bool started = false;
    bool ended = false;
    // The first bytes of a deflate body, until there are enough to tell its form.
    QByteArray head;

    ~Stream()
    {
        if (started)
            inflateEnd(&z);
    }
};

std::unique_ptr<ContentDecoder> ContentDecoder::forEncoding(const QByteArray& contentEncoding)
{
    const QByteArray name = contentEncoding.trimmed().toLower();
    if (name.isEmpty() || name == "identity")
        return nullptr;
    if (name == "gzip" || name == "x-gzip")
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Format::Gzip));
    if (name == "deflate")
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Format::Deflate));
    return std::unique_ptr<ContentDecoder>(new ContentDecoder(Format::Unsupported));
}

ContentDecoder::ContentDecoder(Format format) : m_format(format), m_stream(std::make_unique<Stream>()) {}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::isComplete() const
{
    return m_stream->ended;
}

ContentDecoder::Status ContentDecoder::decode(QByteArrayView input, QByteArray& out, qint64 limit)
{
    if (m_format == Format::Unsupported)
        return Status::Corrupt;
    Stream& stream = *m_stream;
    QByteArray head;
    if (!stream.started) {
        int window = kGzipWindow;
        if (m_format == Format::Deflate) {
            // Deflate bodies come as zlib streams, as HTTP says, or as raw data from some servers.
            stream.head.append(input);
            if (stream.head.size() < 2)
                return Status::Ok;
            head = std::exchange(stream.head, {});
            input = head;
            window = startsZlibStream(input) ? kZlibWindow : kRawWindow;
        }
        if (inflateInit2(&stream.z, window) != Z_OK)
            return Status::Corrupt;
        stream.started = true;
    }
    bool outputPending = false;
    while (!input.isEmpty() || outputPending) {
        if (stream.ended) {
            // A gzip body may hold several members one after another; the other forms end once.
            if (m_format != Format::Gzip)
                return Status::Ok;
            if (inflateReset(&stream.z) != Z_OK)
                return Status::Corrupt;
            stream.ended = false;
        }
        // Room for one byte more than the limit tells a body that passes it.
        const qsizetype step = qsizetype(std::min<qint64>(kOutputStep, limit + 1 - out.size()));
        const qsizetype before = out.size();
        out.resize(before + step);
        stream.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.z.avail_in = uInt(std::min<qsizetype>(input.size(), kOutputStep));
        const uInt offered = stream.z.avail_in;
        stream.z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.z.avail_out = uInt(step);
        const int status = inflate(&stream.z, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(stream.z.avail_out));
        input = input.sliced(qsizetype(offered - stream.z.avail_in));
        if (out.size() > limit) {
            out.resize(limit);
            return Status::TooLarge;
        }
        if (status == Z_STREAM_END) {
            stream.ended = true;
            outputPending = false;
        } else if (status == Z_OK) {
            outputPending = stream.z.avail_out == 0;
        } else if (status != Z_BUF_ERROR) {
            return Status::Corrupt;
        } else {
            break; // nothing more to do until more input arrives
        }
    }
    return Status::Ok;
}

} // namespace http::detail
