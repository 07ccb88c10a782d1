/*
 * Checks that both parts of a coordinate are finite and within latitude ±90 and longitude ±180
 * degrees.
 */
#include "places/Coordinate.h"

#include <cmath>

namespace places {

bool Coordinate::isValid() const
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 && std::abs(longitude) <= 180;
}

} // namespace places
