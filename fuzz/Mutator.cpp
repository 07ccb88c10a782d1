#include "Mutator.h"

#include <array>
#include <string_view>

namespace fuzz {
namespace {

// Pieces that tend to reach the corners of JSON and text readers: structure, numbers at and
// beyond the limits of double and 64-bit integers, escapes, broken UTF-8 and surrogates.
constexpr std::array<std::string_view, 24> kTokens{
    "{", "}", "[", "]", "\"", ",", ":", "\\", "null", "true", "-0", "1e308", "1e400",
    "9007199254740993", "9223372036854775808", "-9223372036854775809", "0.5", "\"\\u0000\"",
    "\"\\ud800\"", "\xff", "\xc3\x28", "\xed\xa0\x80", "\xf0\x9f\x98", "[[[[[[[[",
};

} // namespace

Mutator::Mutator(std::uint64_t seed) : m_random(seed) {}

qsizetype Mutator::below(qsizetype bound)
{
    if (bound <= 0)
        return 0;
    return qsizetype(m_random() % std::uint64_t(bound));
}

QByteArray Mutator::mutate(QByteArray input, const QByteArray& other)
{
    const qsizetype edits = 1 + below(4);
    for (qsizetype i = 0; i < edits; ++i)
        edit(input, other);
    return input;
}

void Mutator::edit(QByteArray& input, const QByteArray& other)
{
    const qsizetype size = input.size();
    const qsizetype at = below(size + 1);
    const std::string_view token = kTokens[std::size_t(below(qsizetype(kTokens.size())))];
    switch (below(7)) {
    case 0: // flip one bit
        if (size > 0) {
            const qsizetype index = below(size);
            input[index] = char(input[index] ^ char(1 << below(8)));
        }
        break;
    case 1: // put a token in
        input.insert(at, token.data(), qsizetype(token.size()));
        break;
    case 2: // write a token over what is there
        input.replace(at, qsizetype(token.size()), QByteArray(token.data(), qsizetype(token.size())));
        break;
    case 3: // remove a piece
        input.remove(at, 1 + below(qMin<qsizetype>(size - at, 16)));
        break;
    case 4: // repeat a piece in place, which nests brackets
        input.insert(at, input.mid(at, 1 + below(size - at)));
        break;
    case 5: // cut the end off
        input.truncate(at);
        break;
    default: // this input's head on another's tail
        input = input.left(at) + other.mid(below(other.size() + 1));
        break;
    }
}

} // namespace fuzz
