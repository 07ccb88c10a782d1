/*
 * Produces pseudo-random values from one 64-bit state: next advances the state by a fixed step and
 * scrambles it with shifts and multiplications, and every other method derives doubles, ranged
 * integers, coin flips or normal values from next, so the sequence depends only on m_state.
 */
#include "samplebackend/Random.h"

#include <cmath>
#include <numbers>

namespace samplebackend {

std::uint64_t Random::next()
{
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Random::uniform()
{
    // The top 53 bits times 2^-53 give a double in [0, 1) that never reaches 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Random::uniform(double low, double high)
{
    return low + (high - low) * uniform();
}

int Random::intIn(int low, int high)
{
    // Computed in 64 bits so the span of the full int range does not overflow; example: intIn(1,
    // 6) gives span 6 and 1 + next() % 6, so 1 to 6.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1);
    return static_cast<int>(low + static_cast<std::int64_t>(next() % span));
}

bool Random::chance(double p)
{
    return uniform() < p;
}

double Random::gaussian()
{
    const double u1 = 1.0 - uniform(); // (0, 1]: the logarithm stays finite
    const double u2 = uniform();
    // Box–Muller transform: a normal value with mean 0 and standard deviation 1.
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

} // namespace samplebackend
