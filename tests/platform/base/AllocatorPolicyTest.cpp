#include "base/AllocatorPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// A worker thread that decodes a reply, frees it and decodes the next one finds the first one's
// memory still in its arena: a reply-sized block is neither mapped on its own (and unmapped
// when freed) nor given back to the kernel from the top of the heap once freed.
TEST(AllocatorPolicy, AWorkerThreadKeepsAReplysMemoryForTheNext)
{
    ASSERT_TRUE(base::applyAllocatorPolicy());
    std::thread worker([] {
        constexpr std::size_t kReply = std::size_t(3) << 20;
        static_assert(kReply < base::kMappedBlockSize && kReply < base::kKeptFreeTop);
        const struct mallinfo2 before = mallinfo2();
        // Kept in a volatile so that the compiler cannot leave the allocation out.
        void* volatile block = std::malloc(kReply);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kReply);
        const struct mallinfo2 during = mallinfo2();
        EXPECT_EQ(during.hblkhd, before.hblkhd) << "the block was mapped on its own";
        EXPECT_GE(during.arena, before.arena + kReply);
        std::free(block);
        const struct mallinfo2 after = mallinfo2();
        EXPECT_EQ(after.arena, during.arena) << "the freed block went back to the kernel";
        EXPECT_GE(after.fordblks, kReply);
    });
    worker.join();
}
#endif

} // namespace
