#pragma once

#include "base/Result.h"
#include "map/Errors.h"

#include <QByteArray>
#include <QJsonDocument>

namespace map::detail {

// Parses `bytes` as JSON after checking, without building anything, that they are at most
// `maxBytes` long and nest arrays and objects at most `maxDepth` deep. Fails with
// `tooLarge` or `unreadable`.
base::Result<QJsonDocument> readJson(const QByteArray& bytes, qint64 maxBytes, int maxDepth, ErrorCode tooLarge,
                                     ErrorCode unreadable);

} // namespace map::detail
