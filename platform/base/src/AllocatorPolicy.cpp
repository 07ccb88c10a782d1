#include "base/AllocatorPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

bool applyAllocatorPolicy()
{
#if defined(__GLIBC__)
    // Setting either threshold also stops glibc from moving both on its own.
    return mallopt(M_MMAP_THRESHOLD, int(kMappedBlockSize)) == 1 && mallopt(M_TRIM_THRESHOLD, int(kKeptFreeTop)) == 1;
#else
    return false;
#endif
}

} // namespace base
