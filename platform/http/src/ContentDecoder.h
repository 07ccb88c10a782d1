#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace http::detail {

// Undoes a reply's Content-Encoding (gzip, or deflate in its zlib or raw form) as the bytes
// arrive, writing no more than a limit: a small body that expands without end (a "zip bomb")
// costs at most the limit in memory and in work.
class ContentDecoder {
public:
    enum class Status {
        Ok,        // all input so far decoded
        TooLarge,  // the decoded body would pass the limit; what passed it was not written
        Corrupt,   // the bytes are not of the encoding
    };

    // The decoder for the reply header `contentEncoding`; nullptr when the body is sent as it is
    // ("identity" or no header). An encoding it cannot undo gives a decoder that reports Corrupt.
    static std::unique_ptr<ContentDecoder> forEncoding(const QByteArray& contentEncoding);

    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes `input` onto the end of `out`, which grows to at most `limit` bytes.
    Status decode(QByteArrayView input, QByteArray& out, qint64 limit);

    // True once the encoded stream has ended where it should.
    bool isComplete() const;

private:
    enum class Format { Gzip, Deflate, Unsupported };
    explicit ContentDecoder(Format format);

    struct Stream;
    Format m_format;
    std::unique_ptr<Stream> m_stream;
};

} // namespace http::detail
