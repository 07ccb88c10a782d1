#pragma once

#include <cstddef>

namespace base {

// How the program's allocator (glibc malloc) keeps and returns memory, set in one place for the
// whole process. For a program's main, before it starts threads; the settings are process-wide,
// so every worker thread's arena follows them.
//
// By default glibc moves two thresholds as a program runs: blocks from 128 KiB up are mapped
// and unmapped one by one, and the free top of a heap goes back to the kernel once it passes
// 128 KiB; freeing a mapped block raises both, up to 32 MiB mapped and 64 MiB kept free per
// arena. So a worker thread that decodes a reply of thousands of objects may find its heap given
// back and fault every page in again, while another arena keeps tens of MiB it will never reuse.
// Fixed thresholds settle both: blocks below kMappedBlockSize (a large reply's lists and texts)
// come from the arenas and are reused; at most kKeptFreeTop of free memory stays at the top of
// each arena, the rest goes back to the kernel. An explicit trim (malloc_trim) still returns
// everything free.
inline constexpr std::size_t kMappedBlockSize = std::size_t(4) << 20;
inline constexpr std::size_t kKeptFreeTop = std::size_t(8) << 20;

// Applies the settings above; true when the allocator took them (false where it is not glibc).
bool applyAllocatorPolicy();

} // namespace base
