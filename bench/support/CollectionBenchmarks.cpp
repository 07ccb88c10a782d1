#include "CollectionBenchmarks.h"

#include "PaintFrame.h"

#include "kit/CollectionView.h"

void measureElementQuery(benchmark::State& state, const kit::CollectionView& view)
{
    const QRectF visible = view.visibleRect();
    const kit::CollectionViewLayout* layout = view.collectionViewLayout();
    size_t elements = 0;
    for (auto _ : state) {
        const auto attributes = layout->layoutAttributesForElements(visible);
        elements = attributes.size();
        benchmark::DoNotOptimize(attributes.data());
    }
    state.counters["elements"] = double(elements);
}

void measurePageChange(benchmark::State& state, kit::CollectionView& view, qreal pageWidth)
{
    const qreal first = view.contentOffset().x();
    bool forward = true;
    for (auto _ : state) {
        view.setContentOffset(QPointF(forward ? first + pageWidth : first, 0));
        paintFrame(view);
        forward = !forward;
    }
    state.counters["visible_cells"] = double(view.visibleCells().size());
}
