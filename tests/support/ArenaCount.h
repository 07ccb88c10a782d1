#pragma once

namespace testsupport {

// The malloc arenas the allocator has made so far (glibc's malloc_info); 0 without glibc.
int mallocArenaCount();

// Starts `threads` threads that each allocate and free while all the others are alive (so none
// can hand its arena on to the next), joins them and returns mallocArenaCount().
int arenasAfterThreadsAllocate(int threads);

} // namespace testsupport
