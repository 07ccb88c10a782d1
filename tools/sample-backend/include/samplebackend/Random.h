#pragma once

#include <cstdint>

namespace samplebackend {

// A small deterministic generator (splitmix64) with its own distributions, so that the
// generated data are the same on every run and with every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [low, high).
    double uniform(double low, double high);
    // Uniform whole number in [low, high], both ends included.
    int intIn(int low, int high);
    // True with probability p.
    bool chance(double p);
    // Standard normal value (Box-Muller).
    double gaussian();

private:
    std::uint64_t m_state;
};

} // namespace samplebackend
