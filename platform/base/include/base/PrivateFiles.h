#pragma once

#include <QString>

namespace base {

// Files of the user's data are for the user's eyes: readable and writable by the owner alone
// (0600), in folders only the owner may open (0700). These helpers only ever take access away.

// Creates `folder` and the missing folders above it, each open to its owner alone, and takes
// group and other access away from `folder` itself when it was there already. False when the
// folder is not there afterwards.
bool makePrivateFolder(const QString& folder);

// Takes group and other access away from the file or folder at `path` (0644 becomes 0600, 0755
// becomes 0700); true when there is nothing to take or it was taken, false when it cannot be.
bool keepPrivate(const QString& path);

} // namespace base
