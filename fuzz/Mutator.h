#pragma once

#include <QByteArray>

#include <cstdint>
#include <random>

namespace fuzz {

// Cheap, deterministic variants of seed inputs for the corpus replayer: the same seed always
// gives the same sequence. Each variant takes one to four edits: a flipped bit, a byte or
// token that readers of JSON and text find interesting put in or over, a piece removed,
// repeated or cut off, or the tail of another input spliced on.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed);

    QByteArray mutate(QByteArray input, const QByteArray& other);

private:
    // A number in [0, bound); 0 when bound is 0.
    qsizetype below(qsizetype bound);
    void edit(QByteArray& input, const QByteArray& other);

    std::mt19937_64 m_random;
};

} // namespace fuzz
