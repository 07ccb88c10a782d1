#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QtGlobal>

namespace app {

// The bytes each memory cache of the program may hold, split from the memory budget.
struct CacheCaps {
    qint64 tileBytes = 0;        // the map's rendered tiles, per layer group (map::CacheLimits)
    qint64 imageBytes = 0;       // decoded photos (the image manager's memory cache)
    qint64 markerImageBytes = 0; // the map's marker images (map::CacheLimits)
    qint64 vectorTileBytes = 0;  // decoded vector tiles of each vector source

    qint64 sum() const { return tileBytes + imageBytes + markerImageBytes + vectorTileBytes; }
    bool operator==(const CacheCaps&) const = default;
};

// One memory budget for the whole program: what its caches may hold together, set at build
// time (YM_MEMORY_BUDGET_MIB) and overridable through YESTERMAP_MEMORY_BUDGET_MIB.
//
// split() gives each cache what a window of that many pixels needs (a phone-sized window far
// less than a 4K one), never less than a floor that keeps the cache useful and never more than
// the cache's share of the budget. The shares add up to the whole budget.
struct MemoryBudget {
    static constexpr qint64 kMiB = 1024 * 1024;

    qint64 bytes = 256 * kMiB;
    // The allocator's arenas: enough that the map's, the images' and the archive's worker
    // threads rarely wait for one another, few enough that freed memory is not kept in one
    // arena per thread.
    int arenas = 2;

    static MemoryBudget standard(const QProcessEnvironment& environment);
    CacheCaps split(QSize windowPixels) const;
};

// The start-up's two steps, in main():
// 1. limitAllocator(), first of all, before any thread exists: bounds the allocator's arenas.
// 2. applyMemoryBudget(), once the window's pixels are known: hands each cache its cap and
//    makes the caches give memory back to the system once they dropped a sixteenth of the
//    budget, at most every five seconds (and, from a timer, after they went quiet). Called
//    once, on the main thread, with the application made.
// Returns whether the allocator took the limit.
bool limitAllocator(const MemoryBudget& budget);
CacheCaps applyMemoryBudget(const MemoryBudget& budget, QSize windowPixels);

} // namespace app
