// The gallery's layout on a phone-sized paging collection view, with 5 and with 500 photos: the
// element query for the visible rectangle, and a page change (one page on, which recomputes the
// layout and reuses and places the views, as at every scroll step). Without thumbnails 500 pages
// must cost what 5 do; with them only the thumbnails' attributes (one per photo) add, and their
// cost per thumbnail is reported. Last, paging through all 500 pages: the views stay few. Every
// page change paints a frame; each figure and its floor run by turns.

#include "CollectionBenchmarks.h"
#include "CollectionTestSupport.h"
#include "Interleaved.h"
#include "PaintFrame.h"
#include "GalleryLayoutFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using galleryfixture::Gallery;

// On the middle page; with `thumbnails` false the thumbnail section stays empty.
std::unique_ptr<Gallery> gallery(int photos, bool thumbnails)
{
    auto made = std::make_unique<Gallery>(galleryfixture::gallerySnapshot(photos, 0, thumbnails ? photos : 0));
    made->scrollTo(photos / 2);
    return made;
}

void ElementQuery(benchmark::State& state, int photos, bool thumbnails)
{
    const auto shown = gallery(photos, thumbnails);
    measureElementQuery(state, *shown->view);
}

void PageChange(benchmark::State& state, int photos, bool thumbnails)
{
    const auto shown = gallery(photos, thumbnails);
    measurePageChange(state, *shown->view, galleryfixture::screenWidth);
}

// One page step per iteration, from the first page to the last and back.
void PagingThrough500(benchmark::State& state)
{
    constexpr int photos = 500;
    Gallery shown(galleryfixture::gallerySnapshot(photos));
    const int madeBefore = kittest::CountingCell::made;
    int page = 0;
    int step = 1;
    size_t mostVisible = 0;
    for (auto _ : state) {
        if (page + step < 0 || page + step >= photos)
            step = -step;
        page += step;
        shown.scrollTo(page);
        paintFrame(*shown.view);
        mostVisible = std::max(mostVisible, shown.view->visibleCells().size());
    }
    state.counters["most_visible_cells"] = double(mostVisible);
    state.counters["cells_made"] = double(kittest::CountingCell::made - madeBefore);
    state.counters["views_kept"] = double(shown.view->contentView()->children().size());
}

// The 5-photo runs are the floors; without thumbnails 500 photos must cost what 5 do.
const bool paired = pairFiveHundredAgainstFive("photos", ElementQuery, PageChange)
    && interleaved::pair("PagingThrough500", PagingThrough500, "PageChange/photos500/again",
                         [](benchmark::State& state) { PageChange(state, 500, true); }, 0,
                         [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); })
    && interleaved::perUnit("ElementQuery/photos500", "ElementQuery/photos500NoThumbnails", 500, "thumbnail")
    && interleaved::perUnit("PageChange/photos500", "PageChange/photos500NoThumbnails", 500, "thumbnail");

} // namespace
