/*
 * Gives the abstract interface's virtual destructor its single definition.
 */
#include "location/LocationServices.h"

namespace location {

LocationServices::~LocationServices() = default;

} // namespace location
