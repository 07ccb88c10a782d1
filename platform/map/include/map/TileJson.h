#pragma once

#include "base/Result.h"
#include "map/Style.h"

#include <QByteArray>
#include <QUrl>

namespace map {

// Reads a TileJSON document fetched from `address` into `source`: its tile templates (those
// relative to the document resolved against `address`; http(s) ones only, at most
// kMaxTileJsonTemplates), minzoom, maxzoom, bounds and scheme, and its attribution when it
// has one. Fails with SourceUnreadable for a document that is no JSON object, is nested too
// deeply or names no http(s) tiles.
inline constexpr int kMaxTileJsonTemplates = 16;

base::Result<StyleSource> readTileJson(const QByteArray& document, const QUrl& address, StyleSource source);

} // namespace map
