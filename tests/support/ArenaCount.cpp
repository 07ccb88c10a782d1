/*
 * Counts glibc malloc arenas by writing malloc_info's XML report into memory and counting its heap
 * entries. It also forces arenas to appear by having several threads allocate at the same time.
 */
#include "ArenaCount.h"

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace testsupport {

int mallocArenaCount()
{
#if defined(__GLIBC__)
    char* text = nullptr;
    std::size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    if (!stream)
        return 0;
    malloc_info(0, stream);
    std::fclose(stream);
    int count = 0;
    // Each "<heap nr=" begins one arena's entry; skipping one byte past it moves the search on to
    // the next.
    for (std::string_view rest(text, size); !rest.empty();) {
        const auto at = rest.find("<heap nr=");
        if (at == std::string_view::npos)
            break;
        ++count;
        rest.remove_prefix(at + 1);
    }
    std::free(text);
    return count;
#else
    return 0;
#endif
}

int arenasAfterThreadsAllocate(int threads)
{
    std::barrier together(threads);
    std::vector<std::thread> running;
    running.reserve(std::size_t(threads));
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&together] {
            together.arrive_and_wait();
            std::vector<void*> blocks;
            for (int k = 0; k < 64; ++k)
                blocks.push_back(std::malloc(4096));
            // The second wait keeps every thread alive, holding its blocks, until all threads have
            // allocated.
            together.arrive_and_wait();
            for (void* block : blocks)
                std::free(block);
        });
    }
    for (auto& thread : running)
        thread.join();
    return mallocArenaCount();
}

} // namespace testsupport
