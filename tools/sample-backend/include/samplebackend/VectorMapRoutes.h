#pragma once

#include "samplebackend/Server.h"

namespace samplebackend {

// A vector map over the sample backend's own tiles (VectorTileSet):
//   GET /map/vector/style.json            a map style (version 8) with one vector source
//   GET /map/vector/tiles.json            its TileJSON: tiles, minzoom, maxzoom, bounds, attribution
//   GET /map/vector/tiles/<z>/<x>/<y>.pbf a tile, gzip-compressed when the request accepts gzip
// Addresses in the documents are absolute, on the server's own address. A tile outside the set
// is 404.
void registerVectorMapRoutes(Server& server);

} // namespace samplebackend
