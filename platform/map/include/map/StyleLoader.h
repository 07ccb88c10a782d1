#pragma once

#include "base/Result.h"
#include "map/Style.h"

#include <QString>

namespace map {

// The address of the built-in style: sea, land, country borders and coastlines.
inline const QString kBuiltinStyleAddress = QStringLiteral("builtin:basemap");

// Which GeoJSON data addresses a style may have loaded for it: the compiled-in basemap
// layers ("builtin:<layer>") always; local files only for a style that is itself local,
// so that a style from the network never makes the map read a file of this machine.
enum class DataAccess { BuiltinOnly, BuiltinAndFiles };

// Whether `address` names a style this loader reads itself: "builtin:" names, file paths
// and file: URLs. http(s) addresses are fetched with StyleFetch.
bool isLocalStyleAddress(const QString& address);

// Whether `address` can name a style at all: the built-in style, a readable local file, or an
// http(s) address with a host. Fails with UnsupportedAddress or FileUnreadable; says nothing
// of what an http(s) address answers.
base::Result<void> checkStyleAddress(const QString& address);

// Writes why the style at `address` could not be loaded to the debug console ("Map style
// <address>: <why>"): once per address in the process, however many maps fail on it. Any thread.
void reportStyleNotLoaded(const QString& address, const base::Error& error);

// Reads a local style and loads its GeoJSON data; relative data paths are taken from the
// style file's folder. Fails with UnsupportedAddress for other addresses, FileUnreadable,
// or the errors of Style::parse.
base::Result<Style> loadStyle(const QString& address);

// Loads the data of every GeoJSON source given by an address that `access` allows; every
// source that stays without data is named in the style's warnings. Relative paths are
// taken from `baseFolder`.
void loadSourceData(Style& style, DataAccess access, const QString& baseFolder = {});

} // namespace map
