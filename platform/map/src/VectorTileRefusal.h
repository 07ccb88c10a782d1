#pragma once

#include "map/Errors.h"

namespace map::detail {

// Thrown inside the vector tile decoder when a tile must be refused; decodeVectorTile, the
// decoder's only entry, turns it into an error value (as it does protozero's exceptions).
struct VectorTileRefusal {
    ErrorCode code = ErrorCode::VectorTileInvalid;
};

[[noreturn]] inline void refuseTile(ErrorCode code = ErrorCode::VectorTileInvalid)
{
    throw VectorTileRefusal{code};
}

} // namespace map::detail
