// A paging collection view as a photo gallery uses it (one page per item, a card per page and a
// row of thumbnails in a second section), with 5 and with 500 pages: the layout's element query
// for the visible rectangle, and a page change (the query plus the reuse and placing of views).
// The pages' share must not grow with their number; only the thumbnails' attributes (one per
// item) do, which the runs without thumbnails show.

#include "CollectionBenchmarks.h"
#include "CollectionTestSupport.h"
#include "FloorReporter.h"

#include <benchmark/benchmark.h>

namespace {

using kittest::PagingGallery;

std::unique_ptr<PagingGallery> gallery(int pages, bool thumbnails)
{
    auto made = std::make_unique<PagingGallery>(0, QSize(390, 844));
    made->apply(pages, false, thumbnails);
    made->view->setContentOffset(QPointF(390.0 * (pages / 2), 0));
    return made;
}

void ElementQuery(benchmark::State& state, int pages, bool thumbnails)
{
    const auto shown = gallery(pages, thumbnails);
    measureElementQuery(state, *shown->view);
}

void PageChange(benchmark::State& state, int pages, bool thumbnails)
{
    const auto shown = gallery(pages, thumbnails);
    measurePageChange(state, *shown->view, 390);
}

// The 5-page runs are the floors; without thumbnails 500 pages must cost what 5 do.
BENCHMARK_CAPTURE(ElementQuery, pages5, 5, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ElementQuery, pages500, 500, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ElementQuery, pages5NoThumbnails, 5, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ElementQuery, pages500NoThumbnails, 500, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PageChange, pages5, 5, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PageChange, pages500, 500, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PageChange, pages5NoThumbnails, 5, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PageChange, pages500NoThumbnails, 500, false)->Unit(benchmark::kMicrosecond);

const bool compared = FloorReporter::compare("ElementQuery/pages500NoThumbnails", "ElementQuery/pages5NoThumbnails", 1.5)
    && FloorReporter::compare("PageChange/pages500NoThumbnails", "PageChange/pages5NoThumbnails", 1.5)
    && FloorReporter::compare("ElementQuery/pages500", "ElementQuery/pages5")
    && FloorReporter::compare("PageChange/pages500", "PageChange/pages5");

} // namespace
