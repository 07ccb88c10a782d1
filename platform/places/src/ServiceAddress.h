#pragma once

#include "base/Error.h"

#include <QString>
#include <QUrl>

namespace places::detail {

// `base` with `path` appended to its own path (which may be empty or end in "/").
QUrl serviceUrl(const QUrl& base, const QString& path);

// `error` with every occurrence of `key` in its text replaced, so a service that echoes the
// key back cannot carry it into a message shown or logged.
base::Error withoutKey(const base::Error& error, const QString& key);

// True for the identifiers the services use: 1 to 512 letters, digits, "-" and "_".
bool isSafeIdentifier(const QString& text);

} // namespace places::detail
