#pragma once

#include <QByteArray>

namespace testsupport {

// The forms an HTTP body may be compressed in.
enum class Compression {
    Gzip,       // Content-Encoding: gzip
    Zlib,       // Content-Encoding: deflate, as HTTP defines it
    RawDeflate, // Content-Encoding: deflate, as some servers send it
};

QByteArray compressed(const QByteArray& data, Compression form);

// A gzip body that expands to `size` zero bytes, built in little time and memory however large
// `size` is (1 GiB takes about 1 MB): a "zip bomb".
QByteArray gzipOfZeros(qint64 size);

} // namespace testsupport
