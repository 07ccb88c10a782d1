#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace map::detail {

enum class GunzipOutcome { Inflated, Malformed, TooLarge };

// Whether the bytes begin with the gzip magic number.
bool isGzip(QByteArrayView bytes);

// Inflates gzip data (one member or several, concatenated) into `out`, stopping as soon as
// more than `maxBytes` come out. Malformed for a damaged or truncated stream, or for bytes
// after the last member that are not another one.
GunzipOutcome gunzip(QByteArrayView input, qint64 maxBytes, QByteArray& out);

} // namespace map::detail
