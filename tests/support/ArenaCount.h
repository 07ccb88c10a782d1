#pragma once

namespace testsupport {

// False in a build with AddressSanitizer or ThreadSanitizer: their allocator stands in for
// glibc's, which then makes no arenas, and the arena limit of mallopt() has nothing to bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool glibcArenasInUse = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool glibcArenasInUse = false;
#else
inline constexpr bool glibcArenasInUse = true;
#endif
#else
inline constexpr bool glibcArenasInUse = true;
#endif

// The malloc arenas the allocator has made so far (glibc's malloc_info); 0 without glibc.
int mallocArenaCount();

// Starts `threads` threads that each allocate and free while all the others are alive (so none
// can hand its arena on to the next), joins them and returns mallocArenaCount().
int arenasAfterThreadsAllocate(int threads);

} // namespace testsupport
