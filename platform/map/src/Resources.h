#pragma once

namespace map::detail {

// Registers this library's compiled-in files (":/map/..."); cheap to call again.
void initResources();

} // namespace map::detail
