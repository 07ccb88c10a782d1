#pragma once

namespace core {

// The multiple of `step` nearest to `value`, halves going up, for non-negative values; for
// negative values the multiple at or below it (-3.3 with step 1 gives -4).
double rounded(double value, double step);

} // namespace core
