// A paging collection view as a photo gallery uses it (one page per item, a card per page and a
// row of thumbnails in a second section), with 5 and with 500 pages: the layout's element query
// for the visible rectangle, and a page change (the query plus the reuse and placing of views).
// The pages' share must not grow with their number; only the thumbnails' attributes (one per
// item) do, which the runs without thumbnails show. A page change paints a frame; each figure and
// its floor run by turns.

#include "CollectionBenchmarks.h"
#include "CollectionTestSupport.h"
#include "Interleaved.h"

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
const bool paired = pairFiveHundredAgainstFive("pages", ElementQuery, PageChange);

} // namespace
