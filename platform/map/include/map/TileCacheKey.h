#pragma once

#include <QStringView>
#include <QUrl>

namespace map {

// The address a response is kept under in the map's disk cache: the request's address without
// what may carry a secret, so no cache file ever holds a key or token.
// - Query items whose names say they carry one go: key, apiKey, api_key, access_token, token,
//   secret, signature, sig, password, auth, credential and the like (any name ending in "key"
//   except the tile's own "quadkey").
// - The user name, password and fragment go.
// Everything else stays, in order, so two tiles (or two styles) stay two entries, and the same
// tile fetched with another key or a fresh signature is found again.
QUrl tileCacheKey(const QUrl& address);

// Whether a query item of this name carries a secret, as above. Case, '-', '_' and '.' do not count.
bool isSecretQueryName(QStringView name);

} // namespace map
