/*
 * Measures two costs of a paging collection view, and declares through interleaved::pair
 * turn-by-turn pairs of each measure at 500 items against 5 items, with and without thumbnails.
 * Declaring only queues the pairs; their runs are registered later by interleaved::registerTurns.
 */
#include "CollectionBenchmarks.h"

#include "Interleaved.h"
#include "PaintFrame.h"

#include "kit/CollectionView.h"

void measureElementQuery(benchmark::State& state, const kit::CollectionView& view)
{
    // Read once before the loop, so only the layout query is timed.
    const QRectF visible = view.visibleRect();
    const kit::CollectionViewLayout* layout = view.collectionViewLayout();
    size_t elements = 0;
    for (auto _ : state) {
        const auto attributes = layout->layoutAttributesForElements(visible);
        elements = attributes.size();
        benchmark::DoNotOptimize(attributes.data());
    }
    // Holds the count from the last iteration.
    state.counters["elements"] = double(elements);
}

void measurePageChange(benchmark::State& state, kit::CollectionView& view, qreal pageWidth)
{
    const qreal first = view.contentOffset().x();
    bool forward = true;
    for (auto _ : state) {
        // Alternates between `first` and one page on (e.g. 0 and 390 for a 390-point page), so
        // every iteration is one page change.
        view.setContentOffset(QPointF(forward ? first + pageWidth : first, 0));
        paintFrame(view);
        forward = !forward;
    }
    state.counters["visible_cells"] = double(view.visibleCells().size());
}

bool pairFiveHundredAgainstFive(const std::string& unit, CollectionMeasure elementQuery, CollectionMeasure pageChange)
{
    const auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
    bool paired = true;
    for (const bool thumbnails : {false, true}) {
        const std::string suffix = thumbnails ? "" : "NoThumbnails";
        // An aim of 0 prints no aim in the report.
        const double aim = thumbnails ? 0 : 1.5;
        for (const auto& [name, measure] : {std::pair{"ElementQuery/", elementQuery}, std::pair{"PageChange/", pageChange}}) {
            paired = paired
                && interleaved::pair(
                       name + unit + "500" + suffix, [measure, thumbnails](benchmark::State& state) { measure(state, 500, thumbnails); },
                       name + unit + "5" + suffix, [measure, thumbnails](benchmark::State& state) { measure(state, 5, thumbnails); }, aim,
                       setup);
        }
    }
    return paired;
}
