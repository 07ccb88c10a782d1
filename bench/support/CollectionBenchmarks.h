#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <string>

namespace kit {
class CollectionView;
}

// What scrolling a paging collection view costs, measured the same way for every layout.

// The layout's element query for the visible rectangle; counter "elements": how many it answers.
void measureElementQuery(benchmark::State& state, const kit::CollectionView& view);

// A page change: the offset moves one page of `pageWidth` on and back by turns, each move
// recomputing the layout and reusing and placing the views, and a frame painted; counter
// "visible_cells".
void measurePageChange(benchmark::State& state, kit::CollectionView& view, qreal pageWidth);

// A measurement of a collection view with a number of items, with or without thumbnails.
using CollectionMeasure = void (*)(benchmark::State& state, int items, bool thumbnails);

// Pairs, to run by turns, the element query and the page change with 500 items against the same
// with 5 ("ElementQuery/<unit>500" beside "ElementQuery/<unit>5", and so on), with thumbnails and
// without; without them 500 items must cost at most 1.5 times what 5 do.
bool pairFiveHundredAgainstFive(const std::string& unit, CollectionMeasure elementQuery, CollectionMeasure pageChange);
