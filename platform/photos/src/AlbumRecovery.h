#pragma once

#include <QString>

namespace photos::detail {

// Tidies what saves cut short (the program killed, the machine stopped) left in the albums
// below `root`, the folders with an index: the hidden partial files of unfinished photos are
// removed, and photos of the library's naming that the index does not list (saved, but not yet
// indexed) are taken back into it at the front, newest first, when they are whole JPEG files,
// and removed when not. Files the library did not name are left alone.
void recoverAlbums(const QString& root);

// The same for the album in `folder`.
void recoverAlbum(const QString& folder);

} // namespace photos::detail
