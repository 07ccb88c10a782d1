#include "app/MemoryBudget.h"

#include "core/Config/BuildSettings.h"

#include "base/MemoryRelease.h"
#include "images/ImageManager.h"
#include "map/CacheLimits.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace app {

namespace {

constexpr qint64 kMiB = MemoryBudget::kMiB;
constexpr std::chrono::seconds kReleaseInterval{5};

// What a cache wants, in whole windows of pixels, the least it gets, and its share of the
// budget in percent.
struct Rule {
    double windows;
    qint64 floor;
    int sharePercent;
};

// Tiles: the view's own, its neighbours after a pan and the levels above and below.
constexpr Rule kTiles{6, 16 * kMiB, 40};
// Photos: a gallery's thumbnails and a few opened ones; a photo is decoded at its own size,
// whatever the window, so the floor holds a couple of large ones.
constexpr Rule kImages{8, 24 * kMiB, 35};
// Marker images: small, but drawn at the screen's ratio.
constexpr Rule kMarkers{1, 4 * kMiB, 10};
// Decoded vector tiles: the view's tiles and their neighbours.
constexpr Rule kVectorTiles{2, 8 * kMiB, 15};

qint64 cap(const Rule& rule, qint64 windowBytes, qint64 budget)
{
    const qint64 wanted = std::max(qint64(rule.windows * double(windowBytes)), rule.floor);
    const qint64 share = budget / 100 * rule.sharePercent;
    // Whole MiB, so that the figures read plainly in logs and the soak's report.
    return std::min(wanted, share) / kMiB * kMiB;
}

} // namespace

MemoryBudget MemoryBudget::standard(const QProcessEnvironment& environment)
{
    MemoryBudget budget;
    budget.bytes = core::BuildSettings::memoryBudgetBytes();
    const QString text = environment.value(QStringLiteral("YESTERMAP_MEMORY_BUDGET_MIB"));
    if (!text.isEmpty()) {
        bool ok = false;
        const qint64 mib = text.toLongLong(&ok);
        if (ok && mib > 0 && mib <= 1024 * 1024)
            budget.bytes = mib * kMiB;
        else
            qWarning("memory: YESTERMAP_MEMORY_BUDGET_MIB is not a number of MiB; the built-in budget stays");
    }
    return budget;
}

CacheCaps MemoryBudget::split(QSize windowPixels) const
{
    const qint64 windowBytes = qint64(std::max(0, windowPixels.width())) * std::max(0, windowPixels.height()) * 4;
    return CacheCaps{.tileBytes = cap(kTiles, windowBytes, bytes),
                     .imageBytes = cap(kImages, windowBytes, bytes),
                     .markerImageBytes = cap(kMarkers, windowBytes, bytes),
                     .vectorTileBytes = cap(kVectorTiles, windowBytes, bytes)};
}

bool limitAllocator(const MemoryBudget& budget)
{
    return base::limitArenas(budget.arenas);
}

CacheCaps applyMemoryBudget(const MemoryBudget& budget, QSize windowPixels)
{
    const CacheCaps caps = budget.split(windowPixels);
    map::CacheLimits::setDefaults(
        {.tileBytes = caps.tileBytes, .markerImageBytes = caps.markerImageBytes, .vectorTileBytes = caps.vectorTileBytes});
    images::ImageManager::shared().setMemoryCacheBytes(caps.imageBytes);
    base::MemoryRelease::process().setOptions({.thresholdBytes = std::max<qint64>(budget.bytes / 16, kMiB),
                                               .minInterval = kReleaseInterval});
    // What was dropped just before the program went idle goes back too, an interval later.
    auto* release = new QTimer(QCoreApplication::instance());
    QObject::connect(release, &QTimer::timeout, [] { base::MemoryRelease::process().releaseIfDue(); });
    release->start(kReleaseInterval);
    qInfo("memory: budget %lld MiB for a window of %dx%d pixels: tiles %lld, images %lld, marker images %lld, "
          "vector tiles %lld MiB",
          budget.bytes / kMiB, windowPixels.width(), windowPixels.height(), caps.tileBytes / kMiB,
          caps.imageBytes / kMiB, caps.markerImageBytes / kMiB, caps.vectorTileBytes / kMiB);
    return caps;
}

} // namespace app
