/*
 * Rounds to a multiple of step by comparing the fmod remainder with half the step.
 */
#include "core/Rounding.h"

#include <cmath>

namespace core {

double rounded(double value, double step)
{
    const double remainder = std::fmod(value, step);
    const double quotient = std::floor(value / step);
    return remainder >= step / 2 ? (quotient + 1) * step : quotient * step;
}

} // namespace core
