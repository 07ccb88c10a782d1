#pragma once

#include "base/Error.h"

#include <QString>

namespace map {

inline const QString kErrorDomain = QStringLiteral("map");

enum class ErrorCode {
    StyleUnreadable = 1, // not JSON, or not a style object of version 8
    StyleTooLarge,       // more bytes, nesting, layers or sources than allowed
    GeoJsonInvalid,      // GeoJSON data that is not a feature, collection or geometry
    GeoJsonTooLarge,     // more bytes, features or points than allowed
    BasemapCorrupt,      // the compiled-in basemap could not be decoded
    FileUnreadable,      // a style or data file could not be read
    UnsupportedAddress,  // an address of a kind this call does not load
    StyleNotLoaded,      // a remote style failed, answered with an error status or took too long
    VectorTileInvalid,   // bytes that are not a well-formed vector tile
    VectorTileTooLarge,  // a vector tile with more bytes, layers, features or points than allowed
    SourceUnreadable,    // a TileJSON document that is not one or names no http(s) tiles
    SourceNotLoaded,     // a TileJSON document that failed, was too large or took too long
    TileUnreadable,      // a tile that is not one of the formats this map reads
    TileTooLarge,        // a tile of more bytes or pixels than allowed
};

// An error of this domain with its readable, translated description.
base::Error makeError(ErrorCode code);
// The same, with why it happened after the description ("...: Connection refused").
base::Error makeError(ErrorCode code, const QString& reason);

} // namespace map
