#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// One fuzz target: a program built from one source that defines LLVMFuzzerTestOneInput, linked
// either with libFuzzer (scripts/fuzz.sh) or with the corpus replayer that ctest runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Called once before the first input, by libFuzzer and by the replayer alike.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

// The input as a byte array that shares the fuzzer's buffer (valid for the call only).
inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Stops the run with `what` on standard error when a property of the target does not hold,
// so that both libFuzzer and the replayer report the input as a failure.
void require(bool condition, const char* what);

} // namespace fuzz
